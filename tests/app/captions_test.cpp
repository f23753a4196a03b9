// Every dialog the launcher shows keeps its caption whole: real dialogs on
// Qt's offscreen platform, measured against what a window manager's title
// bar needs for the caption beside its icon and buttons.

#include "app/noticesink.h"
#include "commands/engine.h"
#include "platform/linux/dialogcaption.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// A title bar's needs, worked out apart from the code under test: the
// caption in the bold title font, and on each side of a centred title room
// for the window's icon or three buttons of about a line's height each.
int titleBarNeeds(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(caption) + 2 * 3 * fm.height();
}

struct Seen {
    QString caption;
    int width = 0;
    bool shown = false;
};

// Answers the next modal dialog, noting its caption and the width it shows with.
void noteNextDialog(Seen& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = {dialog->windowTitle(), dialog->width(), dialog->isVisible()};
        dialog->reject();
    });
}

struct CaptionWindow : ::testing::Test, test::WindowParts {
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        openWindow(ListSources{});
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

void expectWhole(const Seen& seen, const char* caption) {
    ASSERT_TRUE(seen.shown) << caption << ": no dialog showed";
    EXPECT_EQ(seen.caption, s(caption));
    EXPECT_GE(seen.width, titleBarNeeds(s(caption)))
        << caption << ": a title bar this narrow cuts the caption";
}

} // namespace

TEST_F(CaptionWindow, ATimerThatFiresShowsItsCaptionWholeOverAShortMessage) {
    core.setup.timer = 1.0; // long past: due on the first tick
    core.setup.timermsg = s("tea");
    Seen seen;
    noteNextDialog(seen);
    window->engine().timers.start();
    scheduler.advance(1000);
    window->engine().timers.stop();
    expectWhole(seen, "Timer");
}

TEST_F(CaptionWindow, TheCalculationResultAndTheWindowsMessagesShowTheirCaptionsWhole) {
    Seen seen;
    noteNextDialog(seen);
    QTest::keyClicks(&window->input(), s("2+2"));
    QTest::keyClick(&window->input(), Qt::Key_Return);
    expectWhole(seen, "Lorvanta - Calculation result");

    // The boxes the window shows for the commands and the skins.
    for (const char* caption : {"Alarm", "Info", "Lorvanta", "Warning", "Report generated"}) {
        Seen box;
        noteNextDialog(box);
        window->messageBox(s(caption), s("ok"));
        expectWhole(box, caption);
    }
}

TEST(Captions, QuestionsBoxesAndTextDialogsKeepTheirCaptionsWhole) {
    const char* captions[] = {"Permission required", "Lorvanta settings file problem",
                              "Plugins folder",      "Rename note",
                              "Resize window",       "Timer"};
    for (const char* caption : captions) {
        QMessageBox question(QMessageBox::Warning, s(caption), s("Allow?"));
        question.addButton(s("Yes"), QMessageBox::AcceptRole);
        platform::keepCaptionWhole(question);
        question.show();
        EXPECT_GE(question.width(), titleBarNeeds(s(caption))) << caption;
        // A new text sizes the box again: the room stays.
        question.setText(s("Allow it now?"));
        EXPECT_GE(question.width(), titleBarNeeds(s(caption))) << caption;

        Seen asked;
        noteNextDialog(asked);
        EXPECT_EQ(platform::askText(nullptr, s(caption), s("Name:"), s("x")), std::nullopt);
        expectWhole(asked, caption);
    }
}

TEST(Captions, TheNoticeBoxShowsItsCaptionWhole) {
    notices::takePending();
    QWidget window; // hidden: notices go to the box
    NoticeSink sink(window, [](const QString&) { return false; });
    sink.attach();
    notices::post(s("Lorvanta cannot keep its files"), s("full"));
    lorvanta::test::waitUntil([&sink] { return sink.box() != nullptr; }, 2000);
    ASSERT_NE(sink.box(), nullptr);
    EXPECT_GE(sink.box()->width(), titleBarNeeds(s("Lorvanta cannot keep its files")));
    sink.detach();
    notices::takePending();
}
