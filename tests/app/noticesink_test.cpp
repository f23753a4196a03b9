// The notices of code without a window reach the user through real widgets
// on the test X server: a toast while the launcher window shows, a warning
// box that needs no answer and leaves the keyboard where it was otherwise;
// always on the GUI thread, in order, never inside the poster.

#include "app/noticesink.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <thread>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

struct Sink : ::testing::Test {
    QWidget window;
    QStringList toasts;
    QList<QThread*> toastThreads;
    bool toastFits = true;
    NoticeSink sink{window, [this](const QString& text) {
                        toasts << text;
                        toastThreads << QThread::currentThread();
                        return toastFits;
                    }};

    // Clearing the process-wide notice queue before and after each test keeps notices left by
    // another test from reaching this sink.
    Sink() { notices::takePending(); }
    ~Sink() override { notices::takePending(); }
    // Lets the queued deliveries run.
    static void settle() {
        // The predicate is never true, so the event loop always runs for the full 50 ms and the
        // queued deliveries get their turn.
        waitUntil([] { return false; }, 50);
    }
};

TEST_F(Sink, NoticesFromBeforeAndAfterItListensToastInOrderOnTheGuiThread) {
    window.show();
    // Posted before attach: the queue keeps it, and attach hands it on first, which is why it
    // leads the expected list.
    notices::post(s("Lorvanta settings file problem"), s("kept aside: lorvanta.ini.damaged"));
    sink.attach();
    notices::post(s("Lorvanta could not save a file"), s("Could not save notes.txt: full"));
    // Delivery is queued, so nothing can have reached the toast callback by the time post returns.
    EXPECT_TRUE(toasts.isEmpty()) << "never inside the code that posted";
    // Posting from a second thread checks that the toast still runs on the GUI thread, through the
    // recorded toastThreads.
    std::thread worker([] { notices::post(s("Clips"), s("Could not save c.dat: full")); });
    worker.join();
    settle();
    EXPECT_EQ(toasts,
              (QStringList{s("kept aside: lorvanta.ini.damaged"),
                           s("Could not save notes.txt: full"), s("Could not save c.dat: full")}));
    for (QThread* t : toastThreads)
        EXPECT_EQ(t, qApp->thread());
    // The window shows and every toast fits, so no box is ever opened.
    EXPECT_EQ(sink.box(), nullptr);
}

TEST_F(Sink, AHiddenWindowGetsOneBoxThatNeedsNoAnswerAndLeavesTheKeyboardAlone) {
    QLineEdit typing;
    typing.show();
    typing.activateWindow();
    // Another window holds the focus first, so the test can show that the box leaves it there.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &typing; }, 5000));
    sink.attach();
    notices::post(s("Lorvanta settings file problem"), s("first"));
    notices::post(s("Lorvanta settings file problem"), s("second"));
    notices::post(s("Lorvanta could not save a file"), s("third"));
    settle();
    EXPECT_TRUE(toasts.isEmpty());
    QMessageBox* box = sink.box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->windowTitle(), s("Lorvanta settings file problem"));
    // The first notice's title becomes the window title and its text stands alone. "second" has
    // the same title, so it is also bare. "third" has a different title, so it gets its title as a
    // prefix. Entries are joined by blank lines.
    EXPECT_EQ(box->text(), s("first\n\nsecond\n\nLorvanta could not save a file: third"));
    // Time for the window manager to hand the box the focus, were it to.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(QApplication::activeWindow(), &typing) << "the keys stay with the other window";

    // Closed, the next notice opens a box of its own.
    box->close();
    // The sink's box pointer clears only after the close is processed, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return sink.box() == nullptr; }, 5000));
    notices::post(s("Lorvanta hotkey"), s("fourth"));
    settle();
    ASSERT_NE(sink.box(), nullptr);
    EXPECT_EQ(sink.box()->text(), s("fourth"));
}

TEST_F(Sink, AToastCutShortGoesToTheBoxAsWell) {
    window.show();
    // The callback reports that the toast was cut short, so the text must reach the box as well.
    toastFits = false;
    sink.attach();
    notices::post(s("Lorvanta could not save a file"),
                  s("Could not save /a/long/path/lorvanta.ini: No space left on device"));
    settle();
    EXPECT_EQ(toasts.size(), 1);
    ASSERT_NE(sink.box(), nullptr);
    EXPECT_EQ(sink.box()->text(),
              s("Could not save /a/long/path/lorvanta.ini: No space left on device"));
}

TEST_F(Sink, ABoxListsADozenAndCountsTheRest) {
    sink.attach();
    // Posts kListedInBox + 3 numbered notices. The box lists 1 to kListedInBox, leaves out the
    // next number and counts the 3 extra ones at the end.
    for (int i = 1; i <= NoticeSink::kListedInBox + 3; ++i)
        notices::post(s("Damaged"), QString::number(i));
    settle();
    ASSERT_NE(sink.box(), nullptr);
    const QString text = sink.box()->text();
    EXPECT_TRUE(text.contains(QString::number(NoticeSink::kListedInBox)));
    EXPECT_FALSE(text.contains(QString::number(NoticeSink::kListedInBox + 1)));
    EXPECT_TRUE(text.endsWith(s("(3 more, listed on standard error)"))) << text.toStdString();
}

TEST_F(Sink, NoticesWaitInTheQueueWhileItDoesNotListen) {
    window.show();
    sink.attach();
    // After detach nothing delivers. The notice stays queued, and takePending then returns it.
    sink.detach();
    notices::post(s("Exit"), s("Could not save c.dat: full"));
    settle();
    EXPECT_TRUE(toasts.isEmpty());
    const QList<notices::Notice> left = notices::takePending();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].text, s("Could not save c.dat: full"));
}

} // namespace
