#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace lorvanta {

// Everything the clipboard offered at one moment: each format (MIME type)
// with its data. Empty when the clipboard was empty.
struct ClipboardSnapshot {
    QList<QPair<QString, QByteArray>> formats;
    bool isEmpty() const { return formats.isEmpty(); }
};

// The system clipboard (CLIPBOARD selection) as the text commands use it.
class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    virtual bool hasText() = 0;
    virtual QString text() = 0;
    // Plain text only: every other format is gone.
    virtual void setText(const QString& text) = 0;
    // Plain text with its RTF and HTML forms (either may be empty).
    virtual void setRich(const QString& plain, const QByteArray& rtf, const QString& html) = 0;
    virtual ClipboardSnapshot save() = 0;
    // Offers the saved formats again; an empty snapshot empties the clipboard.
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
};

// The clipboard of the running Qt application (needs a QGuiApplication);
// rich text goes through the clipboard history's rich writer.
class QtTextClipboard final : public TextClipboard {
public:
    bool hasText() override;
    QString text() override;
    void setText(const QString& text) override;
    void setRich(const QString& plain, const QByteArray& rtf, const QString& html) override;
    ClipboardSnapshot save() override;
    void restore(const ClipboardSnapshot& snapshot) override;
};

} // namespace lorvanta
