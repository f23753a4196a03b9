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
    // While a toast lies over it the line shows nothing, so that no piece
    // of the hint shows beside a toast narrower than the line.
    void setCovered(bool covered);
    bool covered() const { return covered_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    QString prefix_, hint_;
    bool covered_ = false;
};

// A short message over the title line for kToastMs, in place of `title`'s
// hint; a second one replaces the first and starts the time again.
class ToastPanel final : public QLabel {
    Q_OBJECT
public:
    ToastPanel(QWidget* parent, TitleLine& title);
    void setColours(const QColor& text, const QColor& back);
    // Over `title` (the title line's place), at most `boxWidth` wide.
    void showToast(const QString& message, const QRect& title, int boxWidth, double scale);
    bool timerActive() const { return timer_.isActive(); }
    int remainingMs() const { return timer_.remainingTime(); }
    // Fires the timer now, as if its time had passed.
    void expire();

private:
    void finish();
    TitleLine& title_;
    QTimer timer_;
};

// The letters of the lasting modes at the right end of the title line;
// hidden while no mode is on.
class StateBadge final : public QLabel {
    Q_OBJECT
public:
    explicit StateBadge(QWidget* parent);
    void setColours(const QColor& text, const QColor& back);
    // On the title line's top and height, 8 before the panel's right edge.
    void setLetters(const QString& letters, const QRect& title, int panelWidth, double scale);
};

// The hint in a small window of its own beside the launcher's, for a skin
// without a title line; it goes after kHintMs.
class HintTip final : public QLabel {
    Q_OBJECT
public:
    explicit HintTip(QWidget* parent);
    // `window` is the launcher's frame on `screen`, both in screen pixels.
    void showHint(const QString& hint, const QRect& window, const QRect& screen, double scale);
    bool timerActive() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
};

} // namespace lorvanta
