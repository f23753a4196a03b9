// The launcher where users meet it: Xvfb with openbox (floating), Xvfb with
// i3 (tiling), and a headless sway with the launcher once as a native Wayland
// client and once under XWayland, all started by tools/desktops.sh. On each, a
// real launcher process is summoned by the hotkey (its own on openbox, the
// window manager's binding of "lorvanta -toggle" on i3 and sway) and driven by
// real keys: every key typed lands in the input box, also while the list
// shows, Enter runs the first row, and the launcher shows one window only.
//
// A desktop that is not running is skipped, or fails when
// LORVANTA_REQUIRE_DESKTOPS=1 (the test command sets it).

#include "desktop.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace lorvanta::test;

namespace lorvanta::test {
void PrintTo(DesktopKind kind, std::ostream* out) {
    *out << Desktop::find(kind).name.toStdString();
}
} // namespace lorvanta::test

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class OnDesktop : public ::testing::TestWithParam<DesktopKind> {
protected:
    Desktop desktop = Desktop::find(GetParam());
    std::unique_ptr<DesktopKeyboard> keys;
    std::unique_ptr<DesktopView> view;
    std::unique_ptr<DesktopLauncher> launcher;

    void SetUp() override {
        if (!desktop.missing.isEmpty()) {
            if (qEnvironmentVariable("LORVANTA_REQUIRE_DESKTOPS") == s("1"))
                FAIL() << desktop.missing.toStdString();
            GTEST_SKIP() << desktop.missing.toStdString();
        }
        QString error;
        keys = DesktopKeyboard::open(desktop, &error);
        ASSERT_TRUE(keys) << error.toStdString();
        view = DesktopView::open(desktop, &error);
        ASSERT_TRUE(view) << error.toStdString();
        launcher = std::make_unique<DesktopLauncher>(desktop);
        ASSERT_TRUE(launcher->start(&error)) << error.toStdString();
        ASSERT_TRUE(waitFor([&] { return shown().focused; }, 20000))
            << "the first start shows the launcher in front; " << state();
        hide();
    }

    LauncherWindows shown() { return view->of(launcher->pid()); }

    // What the window manager shows of the launcher, and what it said.
    std::string state() {
        const LauncherWindows w = shown();
        return QStringLiteral("the launcher's windows: %1 (%2); its messages: %3")
            .arg(w.count)
            .arg(w.described, launcher->log())
            .toStdString();
    }

    // Escape hides it; then past the guard that ignores a show right after a hide.
    void hide() {
        keys->escape();
        ASSERT_TRUE(keys->sync());
        ASSERT_TRUE(waitFor([&] { return shown().count == 0; }, 10000))
            << "Escape hides the launcher; " << state();
        QThread::msleep(400);
    }

    // On i3 and sway the binding starts "lorvanta -toggle", so no key can
    // reach the launcher before its window is there: the keys wait for the
    // focus. The launcher's own hotkey takes the keys typed straight after it.
    void summon(bool waitForTheFocus) {
        keys->hotkey();
        if (!waitForTheFocus && desktop.ownHotkey()) return;
        ASSERT_TRUE(keys->sync());
        ASSERT_TRUE(waitFor([&] { return shown().focused; }, 10000))
            << "the hotkey brings the launcher to the front; " << state();
        atTheFocus = shown().described.toStdString();
    }
    std::string atTheFocus; // the launcher's windows when it took the focus

    // Type "mar": the list shows "mark". Where the launcher makes room for
    // the list (a taller window, or another one) that is seen from outside;
    // where the room was there already, nothing tells when the rows are in,
    // and the time given to the room to grow has to do for them too.
    void openTheList() {
        const LauncherWindows box = shown();
        keys->type(s("mar"));
        ASSERT_TRUE(keys->sync());
        waitFor(
            [&] {
                const LauncherWindows w = shown();
                return w.count > box.count || w.height > box.height;
            },
            1500);
    }

    // What "mark" wrote, once it wrote anything; one line a run.
    std::string marked() {
        waitFor([&] { return !launcher->marks().isEmpty(); }, 10000);
        return launcher->marks().join(u'\n').toStdString();
    }
};

TEST_P(OnDesktop, TwentyKeysTypedStraightAfterTheHotkeyAllLandInTheInputBox) {
    summon(false);
    keys->type(s("mark Quick7Brown3Fox"));
    keys->enter();
    ASSERT_TRUE(keys->sync());
    EXPECT_EQ(marked(), "[Quick7Brown3Fox]")
        << state() << "; when it took the focus: " << atTheFocus;
}

TEST_P(OnDesktop, WithTheListShowingKeysGoOnIntoTheBoxOfTheOneLauncherWindow) {
    summon(true);
    openTheList();
    const LauncherWindows open = shown();
    EXPECT_EQ(open.count, 1) << "the list is part of the launcher's one window; " << state();
    EXPECT_TRUE(open.focused) << state();
    keys->type(s("k jumps0Over9Dogs"));
    keys->enter();
    ASSERT_TRUE(keys->sync());
    EXPECT_EQ(marked(), "[jumps0Over9Dogs]") << state();
}

TEST_P(OnDesktop, EnterWithTheListShowingRunsTheFirstRow) {
    summon(true);
    openTheList();
    keys->enter();
    ASSERT_TRUE(keys->sync());
    EXPECT_EQ(marked(), "[]") << "Enter runs \"mark\", the only row; " << state();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnDesktop, ::testing::ValuesIn(Desktop::all()),
                         [](const ::testing::TestParamInfo<DesktopKind>& info) {
                             return Desktop::find(info.param).name.toStdString();
                         });

} // namespace
