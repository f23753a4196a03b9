// The hotkey capture field on a real widget: what a key press stores, and
// that no path out of the field leaves the keyboard grabbed.
#include "settings/widgets/hotkeyedit.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

// A key press to send, plus the key code, modifier bits and text the field must show after it.
struct Capture {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int vk;
    int bits;
    const char* text;
};

class HotkeyEditTest : public ::testing::Test {
protected:
    // A second widget sits next to the field, so the tests can move the focus away from it.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        edit = new HotkeyEdit(&dialog);
        other = new QLineEdit(&dialog);
        layout->addWidget(edit);
        layout->addWidget(other);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    }

    QDialog dialog;
    HotkeyEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(HotkeyEditTest, StoresTheKeyWithItsModifiersAsTheSettingsDo) {
    // The cases show the modifier bits: Alt 1, Ctrl 2, Ctrl+Shift 6 and Win 8. Letters and digits
    // are stored as their uppercase character codes.
    const Capture cases[] = {
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 'Z', 6, "CTRL+SHIFT+Z"},
        {Qt::Key_Space, Qt::AltModifier, 32, 1, "ALT+Space"},
        {Qt::Key_F5, Qt::NoModifier, 116, 0, "F5"},
        {Qt::Key_7, Qt::MetaModifier, '7', 8, "WIN+7"},
        {Qt::Key_Semicolon, Qt::ControlModifier, 186, 2, "CTRL+;"},
        {Qt::Key_Tab, Qt::NoModifier, 9, 0, "Tab"},
        {Qt::Key_N, Qt::AltModifier, 'N', 1, "ALT+N"},
    };
    for (const Capture& c : cases) {
        SCOPED_TRACE(c.text);
        QSignalSpy changed(edit, &HotkeyEdit::hotkeyChanged);
        // Return starts a capture; the next key press is taken as the hotkey.
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(edit->capturing());
        QTest::keyClick(edit, c.key, c.mods);
        EXPECT_EQ(edit->key(), c.vk);
        EXPECT_EQ(edit->modifiers(), c.bits);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.first().at(0).toInt(), c.vk);
        EXPECT_FALSE(edit->capturing()) << "one key per capture";
        EXPECT_TRUE(edit->hasFocus()) << "a captured key keeps the field";
    }
}

// Passing through the field with the dialog's keys sets nothing: a capture
// starts only when asked for.
TEST_F(HotkeyEditTest, OutsideACaptureTheDialogsKeysWork) {
    edit->setHotkey('Z', 2);
    QSignalSpy changed(edit, &HotkeyEdit::hotkeyChanged);
    // Outside a capture Alt+N and Tab are not stored, and Tab moves the focus on.
    QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit->key(), 'Z');
    EXPECT_TRUE(other->hasFocus()) << "Tab moved on";
}

TEST_F(HotkeyEditTest, ModifierAloneWaitsEscapeKeepsBackspaceClears) {
    edit->setHotkey('Z', 2);
    QSignalSpy changed(edit, &HotkeyEdit::hotkeyChanged);
    QTest::keyClick(edit, Qt::Key_Space);
    ASSERT_TRUE(edit->capturing());
    // A modifier pressed alone does not end the capture.
    QTest::keyClick(edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(edit->capturing());
    EXPECT_EQ(changed.count(), 0);

    // Escape ends the capture and keeps the previous key, and the dialog stays open.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->capturing());
    EXPECT_EQ(edit->key(), 'Z');
    EXPECT_EQ(edit->text(), QStringLiteral("CTRL+Z"));
    EXPECT_TRUE(dialog.isVisible()) << "the Escape that ends a capture is not the dialog's";
    EXPECT_EQ(changed.count(), 0);

    // Backspace clears the hotkey to -1 with no modifiers, shows "None" and emits the signal once.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->key(), -1);
    EXPECT_EQ(edit->modifiers(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("None"));
    EXPECT_EQ(changed.count(), 1);
}

// Three ways out of a capture: losing focus, closing the dialog and deleting the field. None of
// them may leave the keyboard grabbed.
TEST_F(HotkeyEditTest, NoWayOutLeavesTheKeyboardGrabbed) {
    edit->startCapture();
    EXPECT_EQ(QWidget::keyboardGrabber(), edit);
    other->setFocus();
    EXPECT_FALSE(edit->capturing()) << "the focus moved away";
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->capturing()) << "a click starts a capture";
    dialog.close();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "closing the dialog";

    dialog.show();
    edit->setFocus();
    edit->startCapture();
    ASSERT_TRUE(edit->capturing());
    // The field is deleted, then the pointer is cleared so the fixture keeps no dangling pointer
    // to it.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "destroying the field";
}

} // namespace
