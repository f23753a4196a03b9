#include "desktopservices.h"

#include "commands/text/textcommands.h"
#include "notes/notecommands.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

namespace lorvanta {

QString DesktopExpansionServices::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void DesktopExpansionServices::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QStringList DesktopExpansionServices::clipboardFiles() {
    QStringList files;
    if (const QMimeData* m = QGuiApplication::clipboard()->mimeData())
        for (const QUrl& u : m->urls())
            if (u.isLocalFile()) files.append(u.toLocalFile());
    return files;
}

void DesktopExpansionServices::clearClipboard() {
    QGuiApplication::clipboard()->clear();
}

QString DesktopExpansionServices::grabSelection(bool, bool) {
    // Copying from the window in front needs synthetic keys, which come with
    // the text commands; the primary selection is what X offers meanwhile.
    return QGuiApplication::clipboard()->text(QClipboard::Selection).trimmed();
}

bool DesktopExpansionServices::inputWindowActive() {
    return QApplication::activeWindow() != nullptr;
}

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

QStringList DesktopExpansionServices::newestClips(int) {
    return {};
}

void DesktopExpansionServices::pressKeys(const QString& codes) {
    if (!extensions_.text || !extensions_.text->PressKeyCodes(codes))
        toast(typingUnavailableMessage());
}

void DesktopExpansionServices::unavailable(const QString& what) {
    toast(what + QStringLiteral(" is not available yet"));
}

} // namespace lorvanta
