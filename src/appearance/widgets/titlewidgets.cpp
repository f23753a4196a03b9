/*
 * Qt labels for the title line's text surfaces, which turn the pure layout functions of titleline
 * into text and geometry using the current font's metrics. `TitleLine` refits its text whenever
 * its prefix, hint, covered state, size or font changes. `ToastPanel` covers it: `showToast` sets
 * it covered, and `finish`, reached from the timer or from `expire`, hides the toast and uncovers
 * the line. `StateBadge` places the mode letters, and `HintTip` is a separate tool-tip window that
 * hides when its timer runs out or when its parent hides.
 */
#include "titlewidgets.h"

#include "appearance/skins/design.h"
#include "appearance/title/titleline.h"

#include <QEvent>
#include <QFontMetrics>
#include <QToolTip>

namespace lorvanta {

namespace {

TextMeasure measureWith(const QFont& font) {
    // The metrics are captured by value, so the measure works with the font as it was at the time
    // of the call.
    return [metrics = QFontMetrics(font)](const QString& text) {
        return metrics.horizontalAdvance(text);
    };
}

void colourLabel(QLabel& label, const QColor& text, const QColor& back) {
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, back);
    label.setPalette(p);
    // Without auto-fill the `Window` colour would never be painted behind the text.
    label.setAutoFillBackground(true);
}

} // namespace

TitleLine::TitleLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TitleLine"));
    // Clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Plain text, so a hint containing "<" is shown as written.
    setTextFormat(Qt::PlainText);
}

void TitleLine::setPrefix(const QString& prefix) {
    // The prefix is followed by one blank, when there is one.
    prefix_ = prefix.isEmpty() ? QString() : prefix + u' ';
    refit();
}

void TitleLine::setHint(const QString& hint) {
    hint_ = hint;
    refit();
}

void TitleLine::setCovered(bool covered) {
    if (covered_ == covered) return;
    covered_ = covered;
    refit();
}

void TitleLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void TitleLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the measured widths; `applyDesign`'s `setFont` arrives here.
    if (event->type() == QEvent::FontChange) refit();
}

void TitleLine::refit() {
    // An empty hint, or a covered line, shows nothing. Otherwise the text is fitted to the label's
    // current width.
    setText(hint_.isEmpty() || covered_ ? QString()
                                        : fitTitle(prefix_, hint_, width(), measureWith(font())));
}

ToastPanel::ToastPanel(QWidget* parent, TitleLine& title) : QLabel(parent), title_(title) {
    setObjectName(QStringLiteral("Toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(kToastMs);
    connect(&timer_, &QTimer::timeout, this, &ToastPanel::finish);
}

void ToastPanel::setColours(const QColor& text, const QColor& back) {
    colourLabel(*this, text, back);
}

void ToastPanel::showToast(const QString& message, const QRect& title, int boxWidth, double scale) {
    // Stopping first means a second toast gets the full `kToastMs` again.
    timer_.stop();
    const ToastLayout t = layoutToast(message, boxWidth, scale, measureWith(font()));
    setText(t.text);
    setAlignment((t.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    // Starts 6 scaled pixels left of the title line. The width comes from `layoutToast`, which is
    // at most `boxWidth`.
    setGeometry(title.left() - scaledLength(6, scale), title.top(), t.width, title.height());
    title_.setCovered(true);
    // Raised so the toast lies over the title line.
    raise();
    show();
    timer_.start();
}

void ToastPanel::expire() {
    // Acts only while the timer runs, so a toast that has already finished is not finished a
    // second time.
    if (!timer_.isActive()) return;
    timer_.stop();
    finish();
}

// The hint comes back as the toast goes.
void ToastPanel::finish() {
    hide();
    title_.setCovered(false);
}

StateBadge::StateBadge(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("StateBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    hide();
}

void StateBadge::setColours(const QColor& text, const QColor& back) {
    colourLabel(*this, text, back);
}

void StateBadge::setLetters(const QString& letters, const QRect& title, int panelWidth,
                            double scale) {
    setText(letters);
    // The text is set even when empty, and an empty one hides the badge.
    if (letters.isEmpty()) {
        hide();
        return;
    }
    setGeometry(
        placeStateBadge(QFontMetrics(font()).horizontalAdvance(letters), title, panelWidth, scale));
    raise();
    show();
}

// The ToolTip flag makes this a top-level window. `WA_ShowWithoutActivating` leaves the keyboard
// focus with the launcher.
HintTip::HintTip(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("HintTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The desktop's tool tip look.
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(kHintMs);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    // A window of its own does not go with its parent by itself.
    if (parent) parent->installEventFilter(this);
}

bool HintTip::eventFilter(QObject* watched, QEvent* event) {
    // When the parent hides, the tip hides at once and its timer stops. The event still goes on to
    // the base filter.
    if (watched == parent() && event->type() == QEvent::Hide) {
        timer_.stop();
        hide();
    }
    return QLabel::eventFilter(watched, event);
}

void HintTip::showHint(const QString& hint, const QRect& window, const QRect& screen,
                       double scale) {
    setText(hint);
    const QFontMetrics fm(font());
    // The text's width plus 6 scaled pixels, and at least 14 scaled pixels high.
    const QSize size(fm.horizontalAdvance(hint) + scaledLength(6, scale),
                     std::max(fm.height(), scaledLength(14, scale)));
    // As a top-level window, its geometry is in screen pixels, the same as `window` and `screen`.
    setGeometry(placeHint(size, window, screen));
    show();
    timer_.start();
}

} // namespace lorvanta
