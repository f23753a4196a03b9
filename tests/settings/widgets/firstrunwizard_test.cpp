// The first-run wizard on real widgets, driven by the keyboard: each choice
// reaches the settings the moment it is made, leaving early keeps them, and
// the settings are written exactly once however the wizard is left.
#include "core/settings/setup.h"
#include "settings/widgets/firstrunwizard.h"
#include "settings/widgets/hotkeyedit.h"
#include "settings/widgets/hotkeyspage.h"
#include "settings/widgets/skinpicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace lorvanta;

namespace {

// The only skin folder handed to the picker.
const QString kShipped = QStringLiteral(LORVANTA_SHIPPED_SKINS);
// The command the hotkey step shows on Wayland; the ready text repeats it.
const QString kToggle = QStringLiteral("/usr/bin/lorvanta -toggle");

// Each hook records its call in a field, so tests check what the wizard asked for and how often.
class FirstRunWizardTest : public ::testing::Test {
protected:
    // Builds the hooks, shows the wizard and waits until its window is exposed and active, so key
    // clicks reach the focused control.
    void open(bool wayland = false) {
        FirstRunWizardHooks hooks;
        hooks.hotkey.waylandSession = wayland;
        hooks.hotkey.toggleCommand = kToggle;
        // Every hotkey request succeeds and is recorded as a (key, modifiers) pair.
        hooks.hotkey.setMainHotkey = [this](int key, int mods, QString*) {
            hotkeyCalls.push_back({key, mods});
            return true;
        };
        hooks.skins.folders = {kShipped};
        // The skin hook stores the skin in setup itself; the tests read setup.skinname to see that
        // the choice arrived.
        hooks.skins.choose = [this](const QString& file) {
            chosenSkins << file;
            setup.skinname = file;
            return true;
        };
        // Returns autostartWorks, so a test can make the request fail.
        hooks.setAutostart = [this](bool on) {
            autostartCalls.push_back(on);
            return autostartWorks;
        };
        hooks.autostartOn = [this] { return autostartIsOn; };
        hooks.applied = [this](const SetupKeyDef& key) { applied << QString::fromUtf16(key.name); };
        // Counts writes; each test expects at most one.
        hooks.writeSettings = [this] {
            ++writes;
            return true;
        };
        // The wizard works on the fixture's own setup, which is why the tests can read changes
        // from it right after each key.
        wizard = std::make_unique<FirstRunWizard>(setup, hooks);
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        wizard->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    }

    // Keys go where the user's keys would: to the focused control.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    }

    // A mnemonic clicks its button a moment later (the button is seen
    // pressed): wait for the step it leads to.
    bool reached(int step) {
        // Polls until the wizard shows the step; it returns false if qWaitFor times out first.
        return QTest::qWaitFor([&] { return wizard->currentId() == step; });
    }

    // Finds a widget by its object name anywhere inside the wizard.
    template <class T> T* child(const char* name) {
        return wizard->findChild<T*>(QString::fromLatin1(name));
    }

    lorvanta::Setup setup;
    std::unique_ptr<FirstRunWizard> wizard;
    std::vector<std::pair<int, int>> hotkeyCalls;
    QStringList chosenSkins;
    std::vector<bool> autostartCalls;
    bool autostartWorks = true;
    bool autostartIsOn = false;
    QStringList applied;
    int writes = 0;
};

TEST_F(FirstRunWizardTest, WalkedThroughWithKeysStoresEachChoice) {
    // These defaults are asserted first, because the walk below expects each of them to change.
    ASSERT_TRUE(setup.hide);
    ASSERT_TRUE(setup.clipboardsniffer);
    ASSERT_EQ(setup.clipboardhours, 0);
    open();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Welcome to Lorvanta"));

    // The skin: move in the list; Next takes the selected skin.
    auto* picker = child<SkinPicker>("skinPicker");
    ASSERT_NE(picker, nullptr);
    picker->list().setFocus();
    ASSERT_GE(picker->list().count(), 2);
    press(Qt::Key_Home);
    // A skin other than the one in use (Next with the one in use chooses nothing).
    for (int i = 0; i < picker->list().count() && picker->selectedSkin() == picker->currentSkin();
         ++i)
        press(Qt::Key_Down);
    const QString selected = picker->selectedSkin();
    ASSERT_NE(selected, picker->currentSkin());
    ASSERT_FALSE(selected.isEmpty());
    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(reached(FirstRunWizard::HotkeyStep));
    EXPECT_EQ(chosenSkins, QStringList{selected});
    EXPECT_EQ(setup.skinname, selected);

    // The hotkey: Alt+M reaches the field, Enter starts the capture.
    auto* hotkeys = child<HotkeysPage>("hotkeysPage");
    ASSERT_NE(hotkeys, nullptr);
    // On the hotkey step Next holds the focus, so Alt+M must move the focus to the field.
    EXPECT_TRUE(wizard->button(QWizard::NextButton)->hasFocus());
    press(Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(hotkeys->hotkeyField().hasFocus());
    press(Qt::Key_Return);
    ASSERT_TRUE(hotkeys->hotkeyField().capturing());
    // Ctrl+Alt+Space is stored as hotkey 32 with hotkeyadd 3; the ready text later shows it as
    // ALT+CTRL+Space.
    press(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(hotkeyCalls.size(), 1u);
    EXPECT_EQ(setup.hotkey, 32);
    EXPECT_EQ(setup.hotkeyadd, 3);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "the capture let go of the keyboard";
    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(reached(FirstRunWizard::StartStep));
    // Leaving the step does not ask for the hotkey a second time.
    EXPECT_EQ(hotkeyCalls.size(), 1u);

    // Start on login and auto-hide, by their mnemonics.
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !autostartCalls.empty(); }));
    EXPECT_EQ(autostartCalls, std::vector<bool>{true});
    EXPECT_TRUE(setup.autostart);
    press(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setup.hide; }));
    // Autostart went through its own hook, so only hide appears among the applied keys.
    EXPECT_EQ(applied, QStringList{QStringLiteral("hide")});
    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(reached(FirstRunWizard::ClipboardStep));

    // How long clips are kept, then the history itself off.
    auto* hours = child<QComboBox>("clipboardhours");
    ASSERT_NE(hours, nullptr);
    press(Qt::Key_K, Qt::AltModifier);
    ASSERT_TRUE(hours->hasFocus());
    // Down moves to the combo's next entry, which sets clipboardhours from 0 to 24.
    press(Qt::Key_Down);
    EXPECT_EQ(setup.clipboardhours, 24);
    // On this step Alt+H turns off the history, even though the same letter was auto-hide on the
    // step before.
    press(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setup.clipboardsniffer; }));
    // Turning the history off disables its keep-time box.
    EXPECT_FALSE(hours->isEnabled());
    EXPECT_EQ(applied, (QStringList{QStringLiteral("hide"), QStringLiteral("clipboardhours"),
                                    QStringLiteral("clipboardsniffer")}));
    EXPECT_EQ(writes, 0) << "nothing is written before the wizard is left";
    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(reached(FirstRunWizard::ReadyStep));

    // Three things to type, and the hotkey just chosen.
    auto* ready = child<QLabel>("ready");
    ASSERT_NE(ready, nullptr);
    const QString text = ready->text();
    EXPECT_TRUE(text.contains(QStringLiteral("ALT+CTRL+Space")));
    EXPECT_TRUE(text.contains(QStringLiteral("g weather oslo")));
    EXPECT_TRUE(text.contains(QStringLiteral("2*(3+4)")));
    EXPECT_TRUE(text.contains(QStringLiteral("-s")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ctrl+S")));

    // Return on the last step accepts the wizard, which brings the single write.
    press(Qt::Key_Return);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(chosenSkins.size(), 1);
}

TEST_F(FirstRunWizardTest, LeavingAtTheThirdStepKeepsTheFirstTwoAndWritesOnce) {
    enum class Leave { Escape, CloseButton, CloseWindow };
    for (const Leave how : {Leave::Escape, Leave::CloseButton, Leave::CloseWindow}) {
        SCOPED_TRACE(int(how));
        // One fixture serves all three runs, so its state is reset before each run; autostartCalls
        // stays empty throughout, as no run reaches the box.
        setup = lorvanta::Setup();
        chosenSkins.clear();
        hotkeyCalls.clear();
        applied.clear();
        writes = 0;
        // open() replaces the previous wizard, and the unique_ptr destroys the old one.
        open();

        auto* picker = child<SkinPicker>("skinPicker");
        ASSERT_NE(picker, nullptr);
        picker->list().setFocus();
        press(Qt::Key_End);
        const QString last = picker->selectedSkin();
        // Return in the list chooses the skin right away, before Next is pressed.
        press(Qt::Key_Return); // the picker's own way to choose
        ASSERT_EQ(chosenSkins, QStringList{last});
        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_TRUE(reached(FirstRunWizard::HotkeyStep));
        EXPECT_EQ(chosenSkins.size(), 1) << "the chosen skin is not chosen again";

        // Enter on Next passes the step without touching the hotkey...
        auto* hotkeys = child<HotkeysPage>("hotkeysPage");
        // Next has the focus, so Return moves on without starting a capture.
        press(Qt::Key_Return);
        ASSERT_EQ(wizard->currentId(), FirstRunWizard::StartStep);
        EXPECT_TRUE(hotkeyCalls.empty());
        // ...and Back to it to set one.
        press(Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(reached(FirstRunWizard::HotkeyStep));
        hotkeys->hotkeyField().setFocus();
        // Space starts the capture, and Ctrl+F12 is stored as hotkey 123 with hotkeyadd 2.
        press(Qt::Key_Space);
        press(Qt::Key_F12, Qt::ControlModifier);
        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_TRUE(reached(FirstRunWizard::StartStep));

        // Three ways out, each expected to keep the choices already made and write them once.
        switch (how) {
        case Leave::Escape:
            press(Qt::Key_Escape);
            break;
        case Leave::CloseButton:
            wizard->button(QWizard::CancelButton)->click();
            break;
        case Leave::CloseWindow:
            wizard->close();
            break;
        }
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(setup.skinname, last);
        EXPECT_EQ(setup.hotkey, 123); // F12
        EXPECT_EQ(setup.hotkeyadd, 2);
        EXPECT_TRUE(setup.hide) << "steps not reached keep their defaults";
        EXPECT_TRUE(autostartCalls.empty());
        // Closed twice (the window after the dialog): still one write.
        wizard->close();
        wizard->reject();
        EXPECT_EQ(writes, 1);
        wizard.reset();
        EXPECT_EQ(writes, 1);
    }
}

TEST_F(FirstRunWizardTest, AutostartFollowsTheBoxAndARefusalSetsItBack) {
    autostartIsOn = true;
    setup.autostart = true;
    open();
    // Two next() calls move from the skin step to the start step without choosing anything.
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->currentId(), FirstRunWizard::StartStep);
    auto* box = child<QCheckBox>("autostart");
    ASSERT_NE(box, nullptr);
    // Both the autostartOn hook and setup say on, and the box starts checked to match.
    EXPECT_TRUE(box->isChecked()) << "the box shows the entry as it is";

    box->setFocus();
    // Space unticks the box, which asks the hook to turn autostart off.
    press(Qt::Key_Space);
    EXPECT_EQ(autostartCalls, std::vector<bool>{false});
    EXPECT_FALSE(setup.autostart);

    autostartWorks = false; // e.g. the autostart folder cannot be written
    // The hook now refuses the request, so the box goes back to unchecked. setup.autostart stays
    // false, and setting the box back makes no second call.
    press(Qt::Key_Space);
    EXPECT_EQ(autostartCalls, (std::vector<bool>{false, true}));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(setup.autostart);
    EXPECT_EQ(autostartCalls.size(), 2u) << "setting the box back asks nothing more";
}

TEST_F(FirstRunWizardTest, OnWaylandTheHotkeyStepGivesTheCommandToBind) {
    open(true);
    wizard->next();
    auto* hotkeys = child<HotkeysPage>("hotkeysPage");
    ASSERT_NE(hotkeys, nullptr);
    ASSERT_NE(hotkeys->commandField(), nullptr);
    EXPECT_EQ(hotkeys->commandField()->text(), kToggle);
    // On Wayland the hotkey step shows the toggle command to bind, instead of capturing a key.
    EXPECT_TRUE(hotkeys->commandField()->isVisible());
    // Three more steps: start, clipboard and ready.
    wizard->next();
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->currentId(), FirstRunWizard::ReadyStep);
    EXPECT_TRUE(child<QLabel>("ready")->text().contains(kToggle));
}

} // namespace
