// The main hotkey page on real widgets: what a taken and a refused
// combination leave in the settings and the field, and the Wayland help.
#include "settings/widgets/hotkeyedit.h"
#include "settings/widgets/hotkeyspage.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

struct Call {
    int key;
    int mods;
};

class HotkeysPageTest : public ::testing::Test {
protected:
    // Builds the page in a real dialog that is shown and active, then gives the hotkey field
    // focus. Key clicks reach a widget only in an active window with focus, so each wait must
    // succeed before a test sends keys.
    void build(bool wayland = false) {
        // The stored hotkey every test starts from. The refusal tests check that Z with mask 12 is
        // still there afterwards.
        setup.hotkey = 'Z';
        setup.hotkeyadd = 12; // Shift + Super
        MainHotkeyHooks hooks;
        hooks.waylandSession = wayland;
        hooks.toggleCommand = QStringLiteral("/opt/Lorvanta Test/bin/lorvanta -toggle");
        // Every call is recorded before the decision, so refused calls are counted too. On refusal
        // the hook writes refusalText into the out-parameter. An empty text lets the page build
        // its own message instead.
        hooks.setMainHotkey = [this](int key, int mods, QString* refusal) {
            calls.push_back({key, mods});
            if (refuseAll) {
                *refusal = refusalText;
                return false;
            }
            return true;
        };
        auto* layout = new QVBoxLayout(&dialog);
        // The dialog is the Qt parent of the page and the OK button, so it deletes them. The raw
        // pointers stay valid as long as the fixture's dialog lives.
        page = new HotkeysPage(setup, hooks, &dialog);
        layout->addWidget(page);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // A default button that accepts the dialog. The Wayland test uses it to show that the copy
        // mnemonic does not close the dialog.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(ok);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        page->hotkeyField().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->hotkeyField().hasFocus(); }));
    }

    // Enter starts the capture, then the combination.
    void capture(Qt::Key key, Qt::KeyboardModifiers mods) {
        // The ASSERT proves that Return put the field into capture mode before the combination is
        // sent. The EXPECT after it shows that capture ends after one combination, whether the
        // hook takes it or refuses it.
        QTest::keyClick(&page->hotkeyField(), Qt::Key_Return);
        ASSERT_TRUE(page->hotkeyField().capturing());
        QTest::keyClick(&page->hotkeyField(), key, mods);
        EXPECT_FALSE(page->hotkeyField().capturing());
    }

    lorvanta::Setup setup;
    QDialog dialog;
    HotkeysPage* page = nullptr;
    QPushButton* ok = nullptr;
    std::vector<Call> calls;
    bool refuseAll = false;
    QString refusalText;
};

TEST_F(HotkeysPageTest, ShowsTheStoredHotkey) {
    build();
    // Mask 12 is shown with WIN before SHIFT, in upper case.
    EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("WIN+SHIFT+Z"));
    EXPECT_TRUE(page->statusText().isEmpty());
    EXPECT_EQ(page->commandField(), nullptr) << "no Wayland help outside Wayland";
}

TEST_F(HotkeysPageTest, RefusedHotkeyKeepsTheOldOneAndSaysWhichKeyFailed) {
    struct Case {
        const char* hookSays;
        const char* shown;
    };
    // The page's own fallback names the modifiers in lower case ("alt+control"), unlike the
    // field's upper-case "CTRL+ALT".
    const Case cases[] = {
        // The hook's own words win; without any the page names the combination.
        {"", "Unable to assign alt+control+T as hotkey."},
        {"Unable to assign CTRL+ALT+T: the desktop declined.",
         "Unable to assign CTRL+ALT+T: the desktop declined."},
    };
    build();
    // Refusal is switched on only after build, so the setup done by build is not refused.
    refuseAll = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        calls.clear();
        refusalText = QString::fromUtf8(c.hookSays);
        // A new spy for each case, so a count of 0 covers only this case's capture.
        QSignalSpy changed(page, &HotkeysPage::mainHotkeyChanged);
        capture(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].key, 'T');
        // Control together with Alt reaches the hook as mask 3.
        EXPECT_EQ(calls[0].mods, 3);
        EXPECT_EQ(page->statusText(), QString::fromUtf8(c.shown));
        // After a refusal, both the settings and the field go back to Z with mask 12.
        EXPECT_EQ(setup.hotkey, 'Z');
        EXPECT_EQ(setup.hotkeyadd, 12);
        EXPECT_EQ(page->hotkeyField().key(), 'Z');
        EXPECT_EQ(page->hotkeyField().modifiers(), 12);
        EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("WIN+SHIFT+Z"));
        EXPECT_EQ(changed.count(), 0);
    }
    // Removing the hotkey can be refused too; the old one stays.
    calls.clear();
    refusalText.clear();
    // Backspace asks the hook to remove the hotkey, with key 0. The refusal here carries no text
    // of its own.
    QTest::keyClick(&page->hotkeyField(), Qt::Key_Backspace);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, 0);
    EXPECT_EQ(setup.hotkey, 'Z');
    EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("WIN+SHIFT+Z"));
}

TEST_F(HotkeysPageTest, TakenHotkeyIsStoredAndClearsAnEarlierRefusal) {
    build();
    refuseAll = true;
    // A first, refused capture leaves a message in the status. The later accepted capture must
    // clear it.
    capture(Qt::Key_T, Qt::ControlModifier);
    ASSERT_FALSE(page->statusText().isEmpty());

    refuseAll = false;
    calls.clear();
    QSignalSpy changed(page, &HotkeysPage::mainHotkeyChanged);
    capture(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(calls.size(), 1u);
    // Qt::Key_Space reaches the hook and the settings as 32.
    EXPECT_EQ(calls[0].key, 32);
    EXPECT_EQ(calls[0].mods, 3);
    EXPECT_EQ(setup.hotkey, 32);
    EXPECT_EQ(setup.hotkeyadd, 3);
    // The field names ALT before CTRL, whatever order the modifiers were pressed in.
    EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("ALT+CTRL+Space"));
    EXPECT_TRUE(page->statusText().isEmpty());
    ASSERT_EQ(changed.count(), 1);

    // The same combination again registers nothing new.
    capture(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    // A capture equal to the stored hotkey does not call the hook again, so the count stays at 1.
    EXPECT_EQ(calls.size(), 1u);

    // Backspace removes the hotkey: the settings say 0, not the field's -1.
    QTest::keyClick(&page->hotkeyField(), Qt::Key_Backspace);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].key, 0);
    EXPECT_EQ(calls[1].mods, 0);
    EXPECT_EQ(setup.hotkey, 0);
    EXPECT_EQ(setup.hotkeyadd, 0);
    EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("None"));

    // Reloading after a change from outside shows the settings again.
    setup.hotkey = 'K';
    setup.hotkeyadd = 2;
    // reload reads the settings again. Mask 2 alone is shown as CTRL.
    page->reload();
    EXPECT_EQ(page->hotkeyField().text(), QStringLiteral("CTRL+K"));
}

TEST_F(HotkeysPageTest, WaylandExplainsTheBindingWithTheExactCommand) {
    // build(true) marks the session as Wayland, which adds the command field and the examples to
    // the page.
    build(true);
    const QString command = QStringLiteral("/opt/Lorvanta Test/bin/lorvanta -toggle");
    ASSERT_NE(page->commandField(), nullptr);
    EXPECT_EQ(page->commandField()->text(), command);
    EXPECT_TRUE(page->commandField()->isReadOnly());
    const QString examples = page->examplesField()->toPlainText();
    EXPECT_TRUE(examples.contains(QStringLiteral("bindsym $mod+space exec ") + command));
    EXPECT_TRUE(examples.contains(QStringLiteral("GNOME")));
    EXPECT_TRUE(examples.contains(QStringLiteral("Custom Shortcuts")));
    EXPECT_TRUE(examples.contains(QStringLiteral("KDE")));
    // The capture stays: a desktop with global shortcuts is asked for it.
    EXPECT_TRUE(page->hotkeyField().isVisible());

    // The clipboard is set to other text first, so the wait below cannot pass on text left over
    // from earlier.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::keyClick(&page->hotkeyField(), Qt::Key_Tab);                       // on to the command
    // Alt+C is sent to whatever widget now has focus. It fires the button whose label is "&Copy
    // command".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier); // "&Copy command"
    // A mnemonic clicks its button a moment later, as a mouse click would look.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == command; }));
    EXPECT_EQ(page->statusText(), QStringLiteral("The command is on the clipboard."));
    EXPECT_TRUE(dialog.isVisible()) << "the copy button is not the dialog's default";
}

TEST(MainHotkeyRefusal, NamesTheModifiersInTheirOrder) {
    // Mask 15 holds all four modifiers. The refusal names them in the order win, alt, control,
    // shift.
    EXPECT_EQ(mainHotkeyRefusal('Z', 15),
              QStringLiteral("Unable to assign win+alt+control+shift+Z as hotkey."));
    // With no modifiers, only the key's name appears.
    EXPECT_EQ(mainHotkeyRefusal(116, 0), QStringLiteral("Unable to assign F5 as hotkey."));
}

} // namespace
