// The window commands' arguments ("$WARRANGE$" layouts "W,H,X,Y,M", the
// "$WLEFT$" family's "SIZE[,MONITOR]", "$WADJUST$" offsets): the bytes are
// the typed text. The first bytes also lay out one to three monitors and a
// window on them. A layout read from the window's own geometry text puts it
// back where it is.

#include "commands/windows/layout.h"
#include "core/exec/executionhost.h"
#include "fuzzsupport.h"

#include <cstring>

using namespace lorvanta;
using namespace lorvanta::windows;

namespace {

// Small numbers from the input, for the scene the text is applied to.
struct Reader {
    const uint8_t* data;
    size_t size;
    int next(int low, int high) {
        int v = 0;
        if (size >= 2) {
            v = data[0] | data[1] << 8;
            data += 2, size -= 2;
        }
        return low + v % (high - low + 1);
    }
};

QList<Monitor> monitors(Reader& in) {
    QList<Monitor> out;
    const int count = in.next(1, 3);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const QRect geometry(x, in.next(-500, 500), in.next(320, 4000), in.next(240, 3000));
        const int top = in.next(0, 60), bottom = in.next(0, 60);
        out.append({geometry, geometry.adjusted(0, top, 0, -bottom)});
        x += geometry.width();
    }
    return out;
}

WindowFacts window(Reader& in) {
    WindowFacts w;
    w.client =
        QRect(in.next(-2000, 8000), in.next(-2000, 6000), in.next(1, 3000), in.next(1, 2000));
    const int side = in.next(0, 10), title = in.next(0, 40);
    w.frame = w.client.adjusted(-side, -title, side, side);
    return w;
}

QString rectText(const std::optional<QRect>& r) {
    if (!r) return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 24 || size > 4096) return 0;
    Reader scene{data, 24};
    const QList<Monitor> screens = monitors(scene);
    const WindowFacts w = window(scene);
    const QString text = lorvanta::fuzz::text(data + 24, size - 24);

    const QString here = geometryText(w, screens);
    const std::optional<Layout> back = parseLayout(here, {});
    if (!back) std::abort();
    lorvanta::fuzz::expectSame("window geometry", rectText(w.frame),
                               rectText(arrangedFrame(*back, w, screens)));

    if (const std::optional<Layout> layout = parseLayout(text, here)) {
        (void)arrangedFrame(*layout, w, screens);
        if (layout->monitor >= 0) (void)centredFrame(w.frame, screens, layout->monitor);
    }
    const QString argument = commandArgument(text, {});
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        try {
            (void)snappedFrame(side, argument, w.frame, screens);
        } catch (const InvalidInteger&) {
            // Text that is not a number: the command reports it.
        }
    }
    (void)spannedFrame(true, w.frame, screens);
    (void)adjustedFrame(argument, w.frame, screens);
    return 0;
}
