// A new user's first minutes on a real X11 desktop (Xvfb with openbox): the
// first start opens the wizard, which is walked through with the keyboard;
// then "-k" opens the keyword editor, a keyword is added there with a hotkey
// of its own, and pressing that hotkey anywhere runs it. The keyword is in
// lorvanta.ini afterwards.
//
// Skipped when the desktop is not running, or fails when
// LORVANTA_REQUIRE_DESKTOPS=1 (the test command sets it).

#include "desktop.h"
#include "xkeyboard.h"

#include <QFile>
#include <QThread>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace lorvanta::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = Desktop::find(DesktopKind::Openbox);
        if (!desktop.missing.isEmpty()) {
            if (qEnvironmentVariable("LORVANTA_REQUIRE_DESKTOPS") == s("1"))
                FAIL() << desktop.missing.toStdString();
            GTEST_SKIP() << desktop.missing.toStdString();
        }
        keys = std::make_unique<XKeyboard>(desktop.xDisplay.toLocal8Bit());
        ASSERT_TRUE(keys->connected());
        launcher = std::make_unique<DesktopLauncher>(desktop);
        launcher->setFirstStart(true);
        QString error;
        ASSERT_TRUE(launcher->start(&error)) << error.toStdString();
    }

    // The title of the window in front, once it holds `part`.
    bool inFront(const char* part, int ms = 20000) {
        return waitFor([&] { return keys->windowTitle(keys->activeWindow()).contains(s(part)); },
                       ms);
    }
    std::string front() {
        const QString text = s("in front: \"") + keys->windowTitle(keys->activeWindow()) +
                             s("\"; the launcher said: ") + launcher->log();
        return text.toStdString();
    }
    void press(std::initializer_list<quint32> chord) {
        keys->chord(chord);
        keys->sync();
        // Keys a little apart, as a user types them.
        QThread::msleep(300);
    }
    void type(const QString& text) {
        keys->type(text);
        keys->sync();
        QThread::msleep(100);
    }

    Desktop desktop;
    std::unique_ptr<XKeyboard> keys;
    std::unique_ptr<DesktopLauncher> launcher;
};

TEST_F(FirstRun, WizardThenAKeywordWithItsOwnHotkeyRunsAndIsSaved) {
    ASSERT_TRUE(inFront("Welcome to Lorvanta")) << "a first start opens the wizard; " << front();
    // Every step with its defaults: Next until the last, then Finish.
    for (int step = 0; step < 4; ++step)
        press({XK_Alt_L, XK_n});
    press({XK_Alt_L, XK_f});
    ASSERT_TRUE(waitFor([&] { return !inFront("Welcome", 100); }, 10000))
        << "Finish closes the wizard; " << front();
    ASSERT_TRUE(QFile::exists(launcher->dataFolder() + s("lorvanta.ini")))
        << "the wizard's end writes the settings";

    // The launcher's own hotkey (unless it is in front already), then "-k".
    const auto launcherInFront = [&] {
        return keys->windowTitle(keys->activeWindow()) == s("Lorvanta");
    };
    if (!waitFor(launcherInFront, 1000)) press({XK_Shift_L, XK_Super_L, XK_z});
    ASSERT_TRUE(waitFor(launcherInFront, 10000)) << "the hotkey shows the launcher; " << front();
    type(s("-k"));
    press({XK_Return});
    ASSERT_TRUE(inFront("Lorvanta Settings")) << "-k opens the keyword editor; " << front();

    // "+ New", a name, the command, and a hotkey captured in the editor.
    press({XK_Alt_L, XK_n});
    press({XK_Control_L, XK_a});
    type(s("hotmark"));
    press({XK_Alt_L, XK_c});
    type(launcher->markScript());
    press({XK_Alt_L, XK_p});
    type(s("pressed"));
    press({XK_Alt_L, XK_y});
    press({XK_Return}); // starts the capture
    press({XK_Control_L, XK_Alt_L, XK_m});
    press({XK_Alt_L, XK_a}); // Apply
    press({XK_Escape});
    ASSERT_TRUE(waitFor([&] { return !inFront("Settings", 100); }, 10000))
        << "Escape closes the dialog; " << front();

    const QByteArray ini = [&] {
        QFile f(launcher->dataFolder() + s("lorvanta.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(ini.contains("keywords=hotmark")) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QByteArray(QByteArray("command=") + launcher->markScript().toUtf8())))
        << ini.toStdString();
    // M is virtual key 77; Ctrl (2) and Alt (1).
    EXPECT_TRUE(ini.contains("key=77")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("keymod=3")) << ini.toStdString();

    // The keyword's hotkey runs it, whatever has the focus.
    press({XK_Control_L, XK_Alt_L, XK_m});
    ASSERT_TRUE(waitFor([&] { return !launcher->marks().isEmpty(); }, 10000))
        << "the keyword's hotkey ran nothing; " << front();
    EXPECT_EQ(launcher->marks().value(0), s("[pressed]"));
}

} // namespace
