#pragma once

#include "core/list/displaymodel.h"
#include "editor/multiedit.h"
#include "list/resultlist.h"

#include <QPlainTextEdit>
#include <QWidget>

namespace lorvanta {

// The pane under the input box, inside the launcher's own window: the
// candidate list, a text box for longer output, and the expanded editor. It
// never takes the focus by itself; the window shows, sizes and places it.
class ResultPane final : public QWidget {
    Q_OBJECT
public:
    explicit ResultPane(QWidget* parent = nullptr);

    ResultList& list() { return *list_; }
    void showRows(const ListDisplayModel& model, int selected, bool focus);
    void showInfoText(const QString& text, bool focus);
    bool infoShown() const;
    void openExpandedEdit(const QString& text, int caret, bool focus, bool f4Toggle);
    bool editShown() const;
    bool editFocused() const;
    void focusEditor();
    // The editor's text and caret, as the input box has them.
    void setEditText(const QString& text, int caret);
    int editCaret() const;
    // Hides the custom elements (text box, editor), the list comes back.
    void dismissCustomElements();
    QString editText() const;
    // The multi-line editor itself: its hooks, menu, zoom and spelling.
    MultiEdit& editor() { return *edit_; }
    // The editor's "Execute" (as Ctrl+Enter): what input assist runs when
    // the editor opened it.
    void runEdit() { edit_->execute(); }

Q_SIGNALS:
    // Run the editor's text: `held` is the one of Ctrl, Alt, Shift that
    // came with Enter (Ctrl for the button).
    void executeEdit(const QString& text, Qt::KeyboardModifiers held = Qt::ControlModifier);
    // The editor was closed (Escape, its toggle key, "X", Backspace in an
    // empty editor) with its caret there.
    void editClosed(int caret);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResultList* list_;
    QPlainTextEdit* info_;
    MultiEdit* edit_;
};

} // namespace lorvanta
