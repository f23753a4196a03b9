#include "titlewidgets.h"

#include "appearance/skins/design.h"
#include "appearance/title/titleline.h"

#include <QEvent>
#include <QFontMetrics>

namespace lorvanta {

namespace {

TextMeasure measureWith(const QFont& font) {
    return [metrics = QFontMetrics(font)](const QString& text) {
        return metrics.horizontalAdvance(text);
    };
}

void colourLabel(QLabel& label, const QColor& text, const QColor& back) {
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, back);
    label.setPalette(p);
    label.setAutoFillBackground(true);
}

} // namespace

TitleLine::TitleLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TitleLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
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

void TitleLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void TitleLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refit();
}

void TitleLine::refit() {
    setText(hint_.isEmpty() ? QString() : fitTitle(prefix_, hint_, width(), measureWith(font())));
}

ToastPanel::ToastPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(kToastMs);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void ToastPanel::setColours(const QColor& text, const QColor& back) {
    colourLabel(*this, text, back);
}

void ToastPanel::showToast(const QString& message, const QRect& title, int boxWidth, double scale) {
    timer_.stop();
    const ToastLayout t = layoutToast(message, boxWidth, scale, measureWith(font()));
    setText(t.text);
    setAlignment((t.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    setGeometry(title.left() - scaledLength(6, scale), title.top(), t.width, title.height());
    raise();
    show();
    timer_.start();
}

void ToastPanel::expire() {
    if (!timer_.isActive()) return;
    timer_.stop();
    hide();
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

void StateBadge::setLetters(const QString& letters, const QRect& title, double scale) {
    setText(letters);
    if (letters.isEmpty()) {
        hide();
        return;
    }
    const int w = QFontMetrics(font()).horizontalAdvance(letters) + scaledLength(6, scale);
    setGeometry(title.right() + 1 - w, title.top(), w, title.height());
    raise();
    show();
}

} // namespace lorvanta
