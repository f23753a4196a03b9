#pragma once

#include "core/exec/executionhost.h"
#include "core/expand/expansion.h"
#include "platform/sound.h"
#include "previouswindow.h"
#include "subsystems.h"

namespace lorvanta {

// The desktop services expansion reaches for: the clipboard, notes, the
// clipboard history and keys sent to the window in front through the
// subsystems attached; what belongs to subsystems still to come says so
// instead of pretending.
class DesktopExpansionServices final : public ExpansionServices {
public:
    // The window and the previous window it keeps, once it exists (it needs
    // these services to be built); until then what goes to them is dropped.
    void bind(ExecutionHost& host, PreviousWindow& previous, platform::Sound& sound) {
        host_ = &host;
        previous_ = &previous;
        sound_ = &sound;
    }
    void attach(const Extensions& extensions) { extensions_ = extensions; }

    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    QStringList clipboardFiles() override;
    void clearClipboard() override;
    QString grabSelection(bool cut, bool allowFiles) override;
    bool inputWindowActive() override;
    QString inputSelectedText() override { return {}; }
    void putInInput(const QString& text, bool caretToStart) override;
    void clearInput() override;
    std::optional<QString> noteText(const QString& name) override;
    std::optional<QString> noteFile(const QString& name) override;
    QStringList newestClips(int count) override;
    void toast(const QString& text) override;
    void minimizeAll() override { unavailable(QStringLiteral("Minimising all windows")); }
    void undoMinimizeAll() override { unavailable(QStringLiteral("Restoring all windows")); }
    void rememberForegroundWindow() override;
    void playSound(const QString& path) override;
    // Ctrl+C, Ctrl+X and Ctrl+V to the window in front.
    void copyAction() override { pressKeys(QStringLiteral("h17,67,r17")); }
    void cutAction() override { pressKeys(QStringLiteral("h17,88,r17")); }
    void pasteAction() override { pressKeys(QStringLiteral("h17,86,r17")); }

private:
    void unavailable(const QString& what);
    void pressKeys(const QString& codes);
    Extensions extensions_;
    ExecutionHost* host_ = nullptr;
    PreviousWindow* previous_ = nullptr;
    platform::Sound* sound_ = nullptr;
};

} // namespace lorvanta
