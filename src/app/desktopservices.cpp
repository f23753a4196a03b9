/*
 * Gives expansion the desktop's services: the clipboard straight through Qt's clipboard, notes,
 * clips and sent keys through the subsystems handed to `attach`, and input, toasts, the previous
 * window and sound through the objects handed to `bind`. A call whose subsystem or bound object is
 * absent is dropped, returns empty or `std::nullopt`, or says so in a toast.
 */
#include "desktopservices.h"

#include "clipboard/clipboardhistory.h"
#include "commands/text/textcommands.h"
#include "notes/notecommands.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace lorvanta {

namespace {

// How long a copy from the window in front may take to arrive.
constexpr int kGrabWaitMs = 600;

} // namespace

QString DesktopExpansionServices::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void DesktopExpansionServices::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QStringList DesktopExpansionServices::clipboardFiles() {
    QStringList files;
    // `mimeData()` may be null; only URLs naming local files are kept, as local paths.
    if (const QMimeData* m = QGuiApplication::clipboard()->mimeData())
        for (const QUrl& u : m->urls())
            if (u.isLocalFile()) files.append(u.toLocalFile());
    return files;
}

void DesktopExpansionServices::clearClipboard() {
    QGuiApplication::clipboard()->clear();
}

// Ctrl+C (or Ctrl+X) to the window in front, then a short wait for its copy
// to arrive. Without keys, or when nothing arrives, the primary selection is
// what X offers of the selection; an old clipboard is never taken for it.
QString DesktopExpansionServices::grabSelection(bool cut, bool allowFiles) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool changed = false;
    // When the keys cannot be pressed, nothing waits and `changed` stays false.
    if (extensions_.text && extensions_.text->PressKeyCodes(cut ? QStringLiteral("h17,88,r17")
                                                                : QStringLiteral("h17,67,r17"))) {
        // A local event loop runs until the clipboard reports a change or `kGrabWaitMs` (600 ms)
        // passes; only the change sets `changed`.
        QEventLoop wait;
        QTimer::singleShot(kGrabWaitMs, &wait, &QEventLoop::quit);
        QObject::connect(clipboard, &QClipboard::dataChanged, &wait, [&] {
            changed = true;
            wait.quit();
        });
        wait.exec();
    }
    if (changed) {
        // A copy that brought local files gives an empty result when files are allowed, so its
        // text is not taken as the selection.
        if (allowFiles && !clipboardFiles().isEmpty()) return {};
        const QString text = clipboard->text().trimmed();
        if (!text.isEmpty()) return text;
    }
    // Reached when no copy arrived or it held only blanks.
    return clipboard->text(QClipboard::Selection).trimmed();
}

bool DesktopExpansionServices::inputWindowActive() {
    // True while any of this application's windows is active.
    return QApplication::activeWindow() != nullptr;
}

// `caretToStart` is ignored; before `bind` the text is dropped.
void DesktopExpansionServices::putInInput(const QString& text, bool) {
    if (host_) host_->setNewWord(text);
}
void DesktopExpansionServices::clearInput() {
    putInInput(QString(), false);
}
void DesktopExpansionServices::toast(const QString& text) {
    if (host_) host_->toast(text);
}

void DesktopExpansionServices::rememberForegroundWindow() {
    if (previous_) previous_->remember();
}

void DesktopExpansionServices::playSound(const QString& path) {
    if (sound_) sound_->play(path);
}

std::optional<QString> DesktopExpansionServices::noteText(const QString& name) {
    if (!extensions_.notes) return std::nullopt;
    return extensions_.notes->noteText(name);
}

std::optional<QString> DesktopExpansionServices::noteFile(const QString& name) {
    if (!extensions_.notes) return std::nullopt;
    return extensions_.notes->noteFile(name);
}

QStringList DesktopExpansionServices::newestClips(int count) {
    if (!extensions_.clips) return {};
    return extensions_.clips->newestClips(count);
}

void DesktopExpansionServices::pressKeys(const QString& codes) {
    // Says typing is unavailable both without the text subsystem and when it fails to press the
    // codes.
    if (!extensions_.text || !extensions_.text->PressKeyCodes(codes))
        toast(typingUnavailableMessage());
}

void DesktopExpansionServices::unavailable(const QString& what) {
    // For example "Minimising all windows" toasts "Minimising all windows is not available yet".
    toast(what + QStringLiteral(" is not available yet"));
}

} // namespace lorvanta
