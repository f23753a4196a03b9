// Typing and pasting into another X client's text field through XTest, on
// the test command's Xvfb server.
#include "commands/text/textclipboard.h"
#include "commands/text/textcommands.h"
#include "core/util/seams.h"
#include "platform/linux/xtestkeysender.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The probe, started and waited for until its field has the focus.
struct Probe {
    Probe() {
        process.start(QStringLiteral(TEXTFIELD_PROBE), {out});
        ready = process.waitForStarted() &&
                waitUntil([&] { return QFile::exists(out + u".ready"_s); }, 20000);
        // The window manager hands it the focus once it is mapped.
        if (ready) waitUntil([] { return false; }, 700);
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
    bool ready = false;
};

struct XFixture {
    platform::XTestKeySender keys;
    EventLoopScheduler scheduler;
    QtTextClipboard clipboard;
    TextSender sender{keys, scheduler, clipboard};
    bool idle() { return !sender.runner().busy(); }
};

TEST(TextX, TypesAsciiAndNonAsciiWithPauseAndEnter) {
    XFixture f;
    ASSERT_TRUE(f.keys.available());
    Probe probe;
    ASSERT_TRUE(probe.ready);
    ASSERT_TRUE(f.sender.SendKeys(s("Ab1 é ß 漢 {U+1F600}{PAUSE 100}!{ENTER}"), true));
    EXPECT_TRUE(probe.shows(s("Ab1 é ß 漢 😀!\n[Enter]"))) << probe.text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
}

TEST(TextX, PastesAndRestoresTheClipboard) {
    XFixture f;
    Probe probe;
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
    Probe probe;
    ASSERT_TRUE(probe.ready);
    // Shift held and never released by the list: it must not stay down,
    // or the next character would come out in upper case.
    ASSERT_TRUE(f.sender.PressKeyCodes(u"h16,65"_s));
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    ASSERT_TRUE(f.sender.SendKeys(u"b"_s, true));
    EXPECT_TRUE(probe.shows(u"Ab"_s)) << probe.text().toStdString();
}

} // namespace
} // namespace lorvanta::test
