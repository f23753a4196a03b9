#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;

namespace lorvanta {

// The keyword picker of input assist: a header line ("> " and the mode's
// label), an optional message line and the rows, without scroll bars. It is
// a child of the launcher window laid over it, never a window of its own, so
// that tiling window managers and Wayland compositors see one window and the
// keys stay with the launcher. What the keys ask leaves by signals.
class AssistPicker final : public QFrame {
    Q_OBJECT
public:
    struct Look {
        QColor text, background, border;
        int fontSize = 10; // points
        double scale = 1.0;
    };

    explicit AssistPicker(QWidget* parent);

    void setLook(const Look& look);
    // New rows, header and message; no row selected, the list focused. The
    // size follows the texts.
    void setRows(const QStringList& rows, const QString& label, const QString& message);
    // Shows it with its top-left corner at `topLeft` (parent coordinates),
    // raised over its siblings and focused.
    void open(QPoint topLeft);

    QString label() const;
    QString message() const;
    QStringList rows() const;
    // The selected row's text, or empty.
    QString selectedRow() const;
    int currentRow() const;
    QListWidget& list() { return *list_; }

Q_SIGNALS:
    // Enter (`soft` false), Left or Right (`soft` true) on a row.
    void chosen(const QString& row, bool soft);
    // Ctrl+Space: the next mode.
    void nextMode();
    // Escape, or Backspace with no row selected.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeToTexts();

    QLabel* header_;
    QLabel* message_;
    QListWidget* list_;
    Look look_;
};

} // namespace lorvanta
