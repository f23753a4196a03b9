/*
 * Registers the clipboard command rows with the dispatcher and holds the helpers they run. Each
 * row's lambda keeps its own copy of the services struct, so the objects it points to must outlive
 * the registered rows. Saving the clipboard chains two dialogs: the text goes first, and the path
 * chosen for it becomes the name proposed for the image. The notes rows exist only when a notes
 * target was supplied.
 */
#include "clipcommands.h"

#include "clipboardhistory.h"
#include "cliptext.h"
#include "commands/dispatcher.h"
#include "core/exec/executionhost.h"
#include "core/ini/atomicfile.h"
#include "core/ini/savefailure.h"
#include "core/keywords/exeword.h"
#include "core/keywords/keywordstore.h"
#include "core/text/textkinds.h"
#include "core/util/seams.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

namespace lorvanta {

namespace {

// Caption of every message box these commands show.
const QString kCaption = QStringLiteral("Lorvanta");

// Returned when a row cannot run, so the dispatcher sees the failure.
RowResult failedRow() {
    RowResult r;
    r.failed = true;
    return r;
}

// Takes its time from the injected clock, so tests can fix the name; the pattern gives
// year-month-day_hour-minute-second.
QString proposedName(const Clock& clock) {
    return QStringLiteral("saveclipboard_") +
           clock.now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Returns the chosen path, or the proposed name when nothing was saved.
QString saveTextPart(const ClipCommandServices& s, const QString& text, const QString& proposed) {
    const std::optional<QString> path = s.files->saveFileName(QStringLiteral("Save clipboard text"),
                                                              QStringLiteral("Text files (*.txt)"),
                                                              QStringLiteral("txt"), proposed);
    // On cancel the timestamped name is kept, so the image dialog still gets a proposal.
    if (!path) return proposed;
    // A file of the user's choosing, for other programs: the umask decides who reads it.
    reportSave(writeFileAtomically(*path, savedTextBytes(text), {}, kSharedFileMode), *s.host);
    // Returning the chosen path lets the image dialog offer the same base name.
    return *path;
}

void saveImagePart(const ClipCommandServices& s, const QImage& image, const QString& proposed) {
    // The image is offered under the text's name, without the text's suffix.
    QString name = proposed;
    // Works regardless of case, so "Clip.TXT" becomes "Clip"; the dialog's default suffix then
    // adds "png".
    if (name.endsWith(u".txt", Qt::CaseInsensitive)) name.chop(4);
    const std::optional<QString> path =
        s.files->saveFileName(QStringLiteral("Save clipboard image"),
                              QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;Bitmap (*.bmp);;"
                                             "All Images (*.png *.jpg *.jpeg *.bmp)"),
                              QStringLiteral("png"), name);
    // A cancelled image dialog saves nothing and shows nothing.
    if (!path) return;
    const QString message = saveClipboardImage(image, *path);
    // An empty message means the image was written.
    if (!message.isEmpty()) s.host->messageBox(kCaption, message);
}

void addToDefaultNote(const ClipCommandServices& s) {
    // With no text on the clipboard nothing is appended; the result of the append is not checked.
    if (const std::optional<QString> text = s.clipboard->text())
        s.notes->appendToDefaultNote(*text);
}

void registerNotesRows(CommandDispatcher& dispatcher, const ClipCommandServices& s) {
    dispatcher.registerRow(QStringLiteral("$CLIPBOARDTONOTES$"), [s](const CommandCall&) {
        addToDefaultNote(s);
        return RowResult{};
    });
    dispatcher.registerRow(QStringLiteral("$ALLCLIPBOARDTONOTES$"), [s](const CommandCall&) {
        // Empty clips are skipped; each stored clip goes through BRToLineBreaks before it is
        // appended.
        for (const TMyClipItem& clip : s.history->clips())
            if (!clip.clipb.isEmpty()) s.notes->appendToDefaultNote(BRToLineBreaks(clip.clipb));
        return RowResult{};
    });
    dispatcher.registerRow(QStringLiteral("$COPYTONOTES$"), [s](const CommandCall&) {
        // The selection grab is optional; without it the current clipboard text is used.
        if (s.grabSelection) s.grabSelection();
        addToDefaultNote(s);
        return RowResult{};
    });
}

} // namespace

// For example, a count of 3 ends the message with "(3 items).".
QString clearedMessage(int count) {
    return QStringLiteral("Lorvanta's clipboard history cleared from memory and disk (") +
           QString::number(count) + QStringLiteral(" items).");
}

QByteArray savedTextBytes(const QString& text) {
    // Built once; "\r\n" is listed first so a CR LF pair counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // A text ending with a line break has no empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // The UTF-8 byte order mark.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

QString saveClipboardImage(const QImage& image, const QString& path) {
    // The suffix is compared in lower case, so ".PNG" matches; a path without a suffix gives ".".
    const QString ext = u'.' + QFileInfo(path).suffix().toLower();
    QByteArray format;
    int quality = -1;
    if (ext == u".png") {
        format = "png";
    } else if (ext == u".jpg" || ext == u".jpeg") {
        format = "jpeg";
        // Only JPEG gets a quality; -1 leaves the writer's default for the other formats.
        quality = 90;
    } else if (ext == u".bmp") {
        format = "bmp";
    } else {
        // A path without a suffix yields the message with nothing after the colon.
        return QStringLiteral("Unsupported extension: ") + (ext == u"." ? QString() : ext);
    }
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image)) return QStringLiteral("Could not save ") + path;
    return {};
}

void SaveClipboardToFile(const ClipCommandServices& s) {
    // This dereferences files through saveTextPart, so the caller must check it first, as the
    // "$SAVECLIPBOARD$" row does.
    QString proposed = proposedName(*s.clock);
    if (const std::optional<QString> text = s.clipboard->text())
        proposed = saveTextPart(s, *text, proposed);
    const QImage image = s.clipboard->image();
    // The image is offered even when there was no text.
    if (!image.isNull()) saveImagePart(s, image, proposed);
}

void registerClipboardCommands(CommandDispatcher& dispatcher, const ClipCommandServices& s) {
    dispatcher.registerRow(QStringLiteral("$SAVECLIPBOARD$"), [s](const CommandCall&) {
        if (!s.files) {
            s.host->toast(QStringLiteral("Saving the clipboard needs the desktop"));
            return failedRow();
        }
        SaveClipboardToFile(s);
        return RowResult{};
    });
    dispatcher.registerRow(QStringLiteral("$CLEARCLIPBOARD$"), [s](const CommandCall&) {
        // The count shown is the value ClearClipboard returns.
        s.host->messageBox(kCaption, clearedMessage(s.history->ClearClipboard()));
        return RowResult{};
    });
    if (s.notes) registerNotesRows(dispatcher, s);
}

QString clipLaunchLine(const QString& rowText) {
    // Trimming comes before CR LF removal, so a break inside the text also disappears:
    // "exa\r\nmple.com" becomes "example.com" before the domain check.
    QString line = BRToLineBreaks(rowText).trimmed();
    line.remove(QStringLiteral("\r\n"));
    if (isBareDomain(line)) line.prepend(QStringLiteral("https://"));
    return line;
}

} // namespace lorvanta
