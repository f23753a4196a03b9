#pragma once

#include "core/settings/setup.h"

#include <QWidget>

namespace lorvanta {

// One generated control of the settings dialog: it shows a key's value and
// reports the user's changes as the text the settings file stores. Which
// control a key gets follows from its type and limits alone, so a key added
// to the settings table needs no widget code:
//   Bool: a check box that carries the caption;
//   Range (or any other whole number): a spin box within the bounds;
//   Choices: a list of the labels;
//   Colour / ColourText: a colour button, with "Clear" for a text colour;
//   Path: a field with "Browse...";
//   Font: an editable font list;
//   everything else: a one-line field.
// Keys the program keeps itself are shown in a read-only field: users see
// where, say, the window position lives, and search finds it, but nobody
// types a value the program overwrites on its next move.
class SettingControl : public QWidget {
    Q_OBJECT
public:
    const SetupKeyDef& key() const { return key_; }
    // The value as the file stores it, as shown now.
    virtual QString value() const = 0;
    // Shows `text` (as the file stores it) without reporting an edit.
    virtual void setValue(const QString& text) = 0;
    // Reports what the user typed but did not finish yet (the field still had
    // the focus when the dialog closed), so that nothing typed is lost.
    virtual void commit() {}
    // True when the control shows the caption itself (a check box); others
    // get a label beside them.
    virtual bool showsCaption() const { return false; }
    // False for the read-only controls of kept keys.
    virtual bool editable() const { return true; }
    // The part that takes the focus and that the caption label points at.
    QWidget* focusTarget() const { return focusTarget_; }

Q_SIGNALS:
    // The user changed the value to `text`. The control keeps showing it
    // until setValue() says what was stored.
    void edited(const QString& text);

protected:
    SettingControl(const SetupKeyDef& key, QWidget* parent);
    // Also names the part for assistive tools after the key's caption.
    void setFocusTarget(QWidget* target);

private:
    const SetupKeyDef& key_;
    QWidget* focusTarget_ = nullptr;
};

// The control for `key`, its object name the key's name.
SettingControl* createSettingControl(const SetupKeyDef& key, QWidget* parent = nullptr);

// Colours as the settings store them: 0x00BBGGRR numbers and "RRGGBB" texts.
QColor colourFromSetting(int bgr);
int colourToSetting(const QColor& colour);

} // namespace lorvanta
