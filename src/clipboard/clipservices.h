#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace lorvanta {

// What the clipboard commands need from the desktop and from subsystems
// built elsewhere. Each is small so that tests and the integrator can fill
// it.

// The system clipboard (CLIPBOARD selection).
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // Nothing when the clipboard holds no text.
    virtual std::optional<QString> text() const = 0;
    // A null image when it holds none.
    virtual QImage image() const = 0;
    virtual void setText(const QString& text) = 0;
};

// The real one, through QGuiApplication::clipboard().
class QtSystemClipboard final : public SystemClipboard {
public:
    std::optional<QString> text() const override;
    QImage image() const override;
    void setText(const QString& text) override;
};

// Where clips go towards the notes. The notes subsystem fills it; until it
// does, the commands that need it are not registered and say that notes are
// not available yet.
class ClipNotesTarget {
public:
    virtual ~ClipNotesTarget() = default;
    // Adds the text to the default note; false when that failed.
    virtual bool appendToDefaultNote(const QString& text) = 0;
    // Adds the text to the note of that name (ignoring case).
    virtual bool appendToNote(const QString& name, const QString& text) = 0;
    // "Save as new note" with this text.
    virtual bool saveAsNewNote(const QString& text) = 0;
};

// Asks where to save a file, asking before it overwrites one. `filter` is
// in Qt's form ("Text files (*.txt)"); `defaultSuffix` ("txt") is added to a
// name without one. Nothing when the user cancelled.
class ClipFileChooser {
public:
    virtual ~ClipFileChooser() = default;
    virtual std::optional<QString> saveFileName(const QString& caption, const QString& filter,
                                                const QString& defaultSuffix,
                                                const QString& proposed) = 0;
};

} // namespace lorvanta
