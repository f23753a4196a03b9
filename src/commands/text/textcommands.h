#pragma once

#include "keysequence.h"

#include <QString>
#include <functional>

namespace lorvanta {

namespace platform {
class KeySender;
}
class CommandDispatcher;
class Expander;
class ExecutionHost;
class Scheduler;
class TextClipboard;

// The typing engines, for the text commands, execution's after-typing task,
// notes and plugins. Every call queues its keys and returns at once; the
// keys follow on timers in call order. A call that needs keys returns false
// when synthetic input is not available on this desktop.
class TextSender {
public:
    TextSender(platform::KeySender& keys, Scheduler& scheduler, TextClipboard& clipboard);

    // SendKeys: see sendKeysSequence().
    bool SendKeys(const QString& text, bool withDelay);
    // PasteText: see pasteSequence().
    bool PasteText(const QString& text, bool pressEnter, const QString& richFile);
    // WaitClipboardThenPaste, after `delay` ms.
    bool WaitClipboardThenPaste(const QString& expected, int delay = 0);
    // PressKeyCodes, after `delay` ms.
    bool PressKeyCodes(const QString& list, int delay = 0);
    // The clipboard's text written back as plain text (every other format
    // dropped); empty when it holds no text.
    QString PlainClipboard();
    // Execution's after-typing task, with the template already expanded:
    // kinds 0 and 1 type, 2 pastes, 3 pastes and presses Enter.
    bool sendText(const QString& text, int kind, const QString& richFile);

    // Keys wait for the window they are meant for: a window the launcher
    // has just asked to be activated takes the focus only when the window
    // manager gets to it, and a key sent before then lands in the launcher
    // or nowhere. `target` is asked as each sequence that sends keys is
    // queued and answers whether that window has the focus now (an empty
    // answer: nothing to wait for). Before the first key the answer is
    // polled every kFocusPollMs, at most `limitMs`; then the keys go anyway.
    using FocusCheck = std::function<bool()>;
    static constexpr int kFocusPollMs = 5;
    static constexpr int kFocusWaitMs = 1000;
    void setFocusWait(std::function<FocusCheck()> target, int limitMs = kFocusWaitMs);

    TextClipboard& clipboard() { return clipboard_; }
    SequenceRunner& runner() { return runner_; }

private:
    bool run(KeySequence sequence);

    TextClipboard& clipboard_;
    SequenceRunner runner_;
    std::function<FocusCheck()> target_;
    int focusLimitMs_ = kFocusWaitMs;
};

// What the text commands need from the launcher: activating the window
// that was in front before it (when the launcher is the active application
// and that window is known; otherwise nothing).
struct TextCommandServices {
    std::function<void()> activateTarget;
};

// The message of a command that needs keys where none can be sent.
QString typingUnavailableMessage();

// Registers "$TEXTCLEAN$", "$TEXTCLEANPASTE$", "$TEXTCLEANPASTE2$",
// "$TEXTREGEX$", "$TEXTREGEXPASTE$", "$TEXTREGEXPASTE2$", "$PASTE1$" to
// "$PASTE4$", "$SENDTEXT$", "$SENDTEXT2$", "$SENDTEXT3$", "$BACK$", "$KEYS$"
// and "$SENDKEYS$". Texts are expanded with `expander`'s text template; the
// clipboard history comes from its services.
void registerTextCommands(CommandDispatcher& dispatcher, TextSender& sender, Expander& expander,
                          ExecutionHost& host, TextCommandServices services);

} // namespace lorvanta
