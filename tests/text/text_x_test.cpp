// Typing and pasting into another X client's text field through XTest, on
// the test command's Xvfb server.
#include "app/previouswindow.h"
#include "commands/text/textclipboard.h"
#include "commands/text/textcommands.h"
#include "core/util/seams.h"
#include "platform/linux/linuxplatform.h"
#include "platform/linux/xtestkeysender.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>

namespace lorvanta::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The probe, started and waited for until its field has the focus.
struct Probe {
    explicit Probe(platform::WindowFocus& focus) {
        process.start(QStringLiteral(TEXTFIELD_PROBE), {out});
        ready = process.waitForStarted() &&
                waitUntil([&] { return QFile::exists(out + u".ready"_s); }, 20000);
        if (!ready) return;
        window = readFile(out + u".ready"_s).toULongLong();
        // The window manager hands it the focus once it is mapped, and names
        // it the active window a moment after.
        ready = waitUntil(
            [&] {
                return focus.keyboardFocus().contains(window) && focus.activeWindow() == window;
            },
            20000);
    }
    ~Probe() {
        process.kill();
        process.waitForFinished();
    }
    QString text() const { return QString::fromUtf8(readFile(out)); }
    bool shows(const QString& expected) const {
        return waitUntil([&] { return text() == expected; }, 10000);
    }
    QTemporaryDir dir;
    QString out = dir.path() + u"/field.txt"_s;
    QProcess process;
    platform::WindowHandle window = 0;
    bool ready = false;
};

struct XFixture {
    platform::LinuxPlatform os;
    platform::XTestKeySender keys;
    EventLoopScheduler scheduler;
    QtTextClipboard clipboard;
    TextSender sender{keys, scheduler, clipboard};
    platform::WindowFocus& focus() { return os.platform().focus; }
    bool idle() { return !sender.runner().busy(); }
};

// The launcher in front when a row runs: a window of this process with an
// input box, which must get none of the keys.
struct Launcher {
    QLineEdit box;
    bool shown(platform::WindowFocus& focus) {
        box.setWindowTitle(u"launcher"_s);
        box.resize(300, 40);
        box.show();
        box.activateWindow();
        // Qt asks for the activation only once the window is mapped; it has
        // asked when it hears that it has the focus.
        return waitUntil(
            [&] {
                return box.isActiveWindow() &&
                       focus.keyboardFocus().contains(platform::WindowHandle(box.winId()));
            },
            20000);
    }
};

TEST(TextX, TypesAsciiAndNonAsciiWithPauseAndEnter) {
    XFixture f;
    ASSERT_TRUE(f.keys.available());
    Probe probe(f.focus());
    ASSERT_TRUE(probe.ready);
    ASSERT_TRUE(f.sender.SendKeys(s("Ab1 é ß 漢 {U+1F600}{PAUSE 100}!{ENTER}"), true));
    EXPECT_TRUE(probe.shows(s("Ab1 é ß 漢 😀!\n[Enter]"))) << probe.text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
}

TEST(TextX, PastesAndRestoresTheClipboard) {
    XFixture f;
    Probe probe(f.focus());
    ASSERT_TRUE(probe.ready);
    auto* old = new QMimeData;
    old->setText(u"old text"_s);
    old->setHtml(u"<b>old text</b>"_s);
    QGuiApplication::clipboard()->setMimeData(old);
    ASSERT_TRUE(f.sender.PasteText(s("{bpause 100}Grüße 漢字 😀"), true, {}));
    EXPECT_TRUE(probe.shows(s("Grüße 漢字 😀\n[Enter]"))) << probe.text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    const QMimeData* back = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(back->text(), u"old text"_s);
    EXPECT_EQ(back->html(), u"<b>old text</b>"_s);
}

TEST(TextX, HeldKeysAreReleased) {
    XFixture f;
    Probe probe(f.focus());
    ASSERT_TRUE(probe.ready);
    // Shift held and never released by the list: it must not stay down,
    // or the next character would come out in upper case.
    ASSERT_TRUE(f.sender.PressKeyCodes(u"h16,65"_s));
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    ASSERT_TRUE(f.sender.SendKeys(u"b"_s, true));
    EXPECT_TRUE(probe.shows(u"Ab"_s)) << probe.text().toStdString();
}

// A window manager that acts on an activation a moment after it is asked,
// as one does on a busy desktop; everything else is the real desktop's.
class SlowWindowManager final : public platform::WindowFocus {
public:
    explicit SlowWindowManager(platform::WindowFocus& desktop) : desktop_(desktop) {}
    platform::WindowHandle activeWindow() override { return desktop_.activeWindow(); }
    bool activate(platform::WindowHandle window) override {
        QTimer::singleShot(100, &guard_, [this, window] { desktop_.activate(window); });
        return true;
    }
    QList<platform::WindowHandle> keyboardFocus() override { return desktop_.keyboardFocus(); }
    void present(platform::WindowHandle own, quint32 timestamp) override {
        desktop_.present(own, timestamp);
    }
    void keepOffTaskbar(platform::WindowHandle own) override { desktop_.keepOffTaskbar(own); }
    std::optional<QRect> geometry(platform::WindowHandle window) override {
        return desktop_.geometry(window);
    }
    platform::WindowIconPixels windowIcon(platform::WindowHandle window, int pixels) override {
        return desktop_.windowIcon(window, pixels);
    }

private:
    platform::WindowFocus& desktop_;
    QObject guard_;
};

// A row that hands the focus back to the window the user came from sends
// its first key only once that window has the focus: the window manager
// takes a moment to act, and a key sent before then lands in the launcher.
// (The focus wait is generous here, so that a loaded test run cannot decide
// the outcome.)
TEST(TextX, KeysWaitForTheWindowTheLauncherActivates) {
    struct Case {
        const char* name;
        std::function<bool(XFixture&)> send;
        QString expected;
    };
    const QString hello = u"hello world"_s;
    const std::vector<Case> cases = {
        {"$SENDTEXT$ and $PASTE1$ type",
         [&](XFixture& f) { return f.sender.SendKeys(hello, true); }, hello},
        {"$SENDTEXT2$ pastes", [&](XFixture& f) { return f.sender.PasteText(hello, false, {}); },
         hello},
        {"$SENDKEYS$ presses keys", [](XFixture& f) { return f.sender.PressKeyCodes(u"72,73"_s); },
         u"hi"_s},
        {"a clip is pasted",
         [&](XFixture& f) {
             QGuiApplication::clipboard()->setText(hello);
             return f.sender.WaitClipboardThenPaste(hello);
         },
         hello},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XFixture f;
        Probe probe(f.focus());
        ASSERT_TRUE(probe.ready);
        SlowWindowManager windowManager(f.focus());
        PreviousWindow previous(windowManager);
        previous.remember();
        ASSERT_EQ(previous.handle(), probe.window);
        Launcher launcher;
        ASSERT_TRUE(launcher.shown(f.focus()));
        f.sender.setFocusWait([&] { return previous.keysTarget(); }, 30000);

        previous.activate();
        ASSERT_TRUE(c.send(f));
        launcher.box.hide();
        EXPECT_TRUE(probe.shows(c.expected)) << probe.text().toStdString();
        ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
        EXPECT_EQ(launcher.box.text(), QString());
    }
}

// Without a window to hand the focus to (the after-typing task, "$KEYS$"),
// the keys wait until the launcher, hidden as the row ran, has given the
// focus up to another window.
TEST(TextX, KeysWaitUntilTheLauncherHasGivenUpTheFocus) {
    XFixture f;
    Probe probe(f.focus());
    ASSERT_TRUE(probe.ready);
    PreviousWindow previous(f.focus());
    Launcher launcher;
    ASSERT_TRUE(launcher.shown(f.focus()));
    f.sender.setFocusWait([&] { return previous.keysTarget(); }, 30000);

    ASSERT_TRUE(f.sender.sendText(u"hello world"_s, 0, {}));
    launcher.box.hide();
    EXPECT_TRUE(probe.shows(u"hello world"_s)) << probe.text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    EXPECT_EQ(launcher.box.text(), QString());
}

} // namespace
} // namespace lorvanta::test
