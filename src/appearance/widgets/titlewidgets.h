#pragma once

#include <QLabel>
#include <QTimer>

namespace lorvanta {

// The three text surfaces of the title line under the input box.

// The title: the skin's prefix and the current hint, fitted to its width
// (a path keeps its file name, other text its start).
class TitleLine final : public QLabel {
    Q_OBJECT
public:
    explicit TitleLine(QWidget* parent);
    void setPrefix(const QString& prefix);
    void setHint(const QString& hint);
    const QString& hint() const { return hint_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    QString prefix_, hint_;
};

// A short message over the title line for kToastMs; a second one replaces
// the first and starts the time again.
class ToastPanel final : public QLabel {
    Q_OBJECT
public:
    explicit ToastPanel(QWidget* parent);
    void setColours(const QColor& text, const QColor& back);
    // Over `title` (the title line's place), at most `boxWidth` wide.
    void showToast(const QString& message, const QRect& title, int boxWidth, double scale);
    bool timerActive() const { return timer_.isActive(); }
    int remainingMs() const { return timer_.remainingTime(); }
    // Fires the timer now, as if its time had passed.
    void expire();

private:
    QTimer timer_;
};

// The letters of the lasting modes at the right end of the title line;
// hidden while no mode is on.
class StateBadge final : public QLabel {
    Q_OBJECT
public:
    explicit StateBadge(QWidget* parent);
    void setColours(const QColor& text, const QColor& back);
    void setLetters(const QString& letters, const QRect& title, double scale);
};

} // namespace lorvanta
