#pragma once

#include "core/list/displaymodel.h"
#include "list/resultlist.h"

#include <QPlainTextEdit>
#include <QWidget>

class QLabel;
class QPushButton;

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

Q_SIGNALS:
    void executeEdit(const QString& text);
    // The editor was closed (Escape) with its caret there.
    void editClosed(int caret);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResultList* list_;
    QPlainTextEdit* info_;
    QWidget* editPanel_;
    QLabel* editCaption_;
    QPlainTextEdit* edit_;
    QPushButton* execute_;
};

} // namespace lorvanta
