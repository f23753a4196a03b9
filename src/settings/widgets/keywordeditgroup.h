#pragma once

// The group below the keyword list that edits the current keyword: its
// names with the name check, the command fields with their colouring, the
// window state, the check boxes, the hotkey, the tags, and the permission
// and disabled notes. It holds no keyword; the page fills it from the
// editor and reads fields() back after every change the user makes.

#include "settings/editor/keywordeditor.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lorvanta {

class HotkeyEdit;
struct Setup;

class KeywordEditGroup : public QGroupBox {
    Q_OBJECT
public:
    KeywordEditGroup(const Setup& setup, QWidget* parent = nullptr);

    // Shows `fields` (the editor's fields of `word`, or the empty group when
    // `word` is null) with the name check `check`, and `tags` in the tags
    // drop-down.
    void fill(const KeywordEditFields& fields, const NameCheck& check, const QStringList& tags,
              const TExeWord* word, const QString& commandHint);
    // What the controls hold now.
    KeywordEditFields fields() const;
    void showNameCheck(const NameCheck& check);

    QLineEdit& namesField() const { return *names_; }
    QLineEdit& commandField() const { return *command_; }
    QLineEdit& parametersField() const { return *parameters_; }
    QLineEdit& pathField() const { return *path_; }
    QWidget* firstControl() const;
    QWidget* lastControl() const;

Q_SIGNALS:
    // The user changed a control (a key in a text field, a box ticked, a
    // hotkey captured, the permission removed).
    void edited();
    void applyRequested();
    void enableRequested();

private:
    void recolour(QLineEdit& field);
    void chooseFolder();
    void tagChosen(const QString& tag);

    const Setup& setup_;
    QLineEdit* names_;
    QLabel* status_;
    QLineEdit* command_;
    QLabel* commandHint_;
    QLineEdit* parameters_;
    QLineEdit* path_;
    QPushButton* browse_;
    QLineEdit* comment_;
    QComboBox* tags_;
    QComboBox* openAs_;
    QCheckBox* runas_;
    QCheckBox* history_;
    QCheckBox* onlyone_;
    HotkeyEdit* hotkey_;
    QPushButton* removePermission_;
    QPushButton* enable_;
    QLabel* icon_;
    QPushButton* apply_;

    // What the hidden parts of the fields hold: whether the permission is
    // still kept, its level, and whether the keyword is disabled.
    bool permissionShown_ = false;
    int permissionlevel_ = -1;
    bool disabledShown_ = false;
    // The tags text before the drop-down replaced it with a chosen tag.
    QString tagsBefore_;
};

} // namespace lorvanta
