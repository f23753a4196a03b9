/*
 * Implements TextSender and registers the text commands. TextSender builds key sequences from the
 * sendkeys and paste helpers and passes them to a SequenceRunner. Each command row is a lambda
 * sharing one Rows object, which binds the sender, expander, host and services. Its helpers
 * activate the earlier window, do the clipboard or template work, and then queue keys. A false
 * from the sender (no synthetic input) becomes a toast and a failed row.
 */
#include "textcommands.h"

#include "commands/dispatcher.h"
#include "core/expand/expansion.h"
#include "pastetext.h"
#include "sendkeys.h"
#include "textclipboard.h"
#include "textrules.h"

#include <algorithm>

namespace lorvanta {

namespace {

using namespace Qt::Literals::StringLiterals;

RowResult failed() {
    RowResult r;
    r.failed = true;
    return r;
}

// Rows holds references, so the sender, expander and host must outlive every row registered with
// the dispatcher.
struct Rows {
    TextSender& sender;
    Expander& expander;
    ExecutionHost& host;
    TextCommandServices services;

    void activate() const {
        if (services.activateTarget) services.activateTarget();
    }
    // `queued` is the sender's answer. True gives an empty, successful result; false means keys
    // cannot be sent here.
    RowResult keysOr(bool queued) const {
        if (queued) return {};
        host.toast(typingUnavailableMessage());
        return failed();
    }
    // PlainClipboard has already rewritten the clipboard as plain text. If it held no text,
    // nothing is pasted and no window is activated. The paste waits until the clipboard holds `t`,
    // then starts after `delay` ms.
    RowResult cleanPaste(int delay, bool activating) const {
        const QString t = sender.PlainClipboard();
        if (t.isEmpty()) return {};
        if (activating) activate();
        return keysOr(sender.WaitClipboardThenPaste(t, delay));
    }
    // The transform of the clipboard's text: nothing when it holds none; a
    // failed rule is said in a toast, sets `error` and leaves the clipboard.
    std::optional<QString> transform(const CommandCall& c, bool& error) const {
        // The keyword's own parameter wins; the second argument is used only when it is empty.
        const QString rules = c.para.isEmpty() ? c.secondArgument() : c.para;
        TextClipboard& clipboard = sender.clipboard();
        // No text returns nothing while `error` stays false, so the row succeeds without doing
        // anything.
        if (!clipboard.hasText()) return std::nullopt;
        const RewriteResult r = RegexTransform(rules, clipboard.text());
        if (!r.ok) {
            host.toast(r.error);
            error = true;
            return std::nullopt;
        }
        // The rewritten text replaces the clipboard as plain text before any paste.
        clipboard.setText(r.text);
        return r.text;
    }
    RowResult regex(const CommandCall& c, int delay, bool paste, bool activating) const {
        if (activating) activate();
        bool error = false;
        const auto result = transform(c, error);
        // No result without an error means the clipboard held no text, which still counts as
        // success.
        if (!result) return error ? failed() : RowResult{};
        if (!paste) return {};
        return keysOr(sender.WaitClipboardThenPaste(*result, delay));
    }
    RowResult pasteClip(int n) const {
        activate();
        const QStringList clips = expander.services().newestClips(n);
        // Fewer than `n` clips in the history types nothing and still succeeds. clips[n - 1] is
        // the n-th newest, so $PASTE3$ with two clips stored does nothing after activating.
        if (clips.size() < n) return {};
        return keysOr(sender.SendKeys(clips[n - 1], true));
    }
    RowResult sendText(const CommandCall& c, int kind) const {
        activate();
        // The third argument is true only for the paste kinds 2 and 3.
        const TextTemplate t =
            expander.ExpandTextTemplate(c.keywordArgument(false, false), nullptr, kind >= 2);
        return keysOr(sender.sendText(t.text, kind, t.richFile));
    }
    RowResult sendKeys(const CommandCall& c, bool activating) const {
        QString list = c.keywordArgument(false, false);
        int delay = 0;
        if (activating) {
            activate();
            // Only $SENDKEYS$ takes a "{pause n}" token out of the list. $KEYS$ sends the list
            // unchanged with no delay.
            delay = takeSendKeysPause(list);
        }
        return keysOr(sender.PressKeyCodes(list, delay));
    }
};

} // namespace

TextSender::TextSender(platform::KeySender& keys, Scheduler& scheduler, TextClipboard& clipboard)
    : clipboard_(clipboard), runner_(keys, scheduler) {}

void TextSender::setFocusWait(std::function<FocusCheck()> target, int limitMs) {
    target_ = std::move(target);
    focusLimitMs_ = limitMs;
}

// The focus wait goes right before the first key: clipboard work and the
// sequence's own waits before it need no focus.
bool TextSender::run(KeySequence sequence) {
    // A sequence without keys gets no focus wait, and neither does one for which the target
    // answers with an empty check.
    if (target_ && sequence.sendsKeys()) {
        if (FocusCheck check = target_()) {
            auto& steps = sequence.steps;
            // A key step always exists here because sendsKeys() was true. The wait goes just
            // before it, so earlier clipboard steps run without focus.
            const auto first = std::find_if(steps.begin(), steps.end(),
                                            [](const KeyStep& s) { return s.sendsKey(); });
            steps.insert(first, KeyStep::waitUntil(std::move(check), focusLimitMs_, kFocusPollMs));
        }
    }
    return runner_.run(std::move(sequence));
}

bool TextSender::SendKeys(const QString& text, bool withDelay) {
    return run(sendKeysSequence(text, withDelay));
}

bool TextSender::PasteText(const QString& text, bool pressEnter, const QString& richFile) {
    return run(pasteSequence(text, pressEnter, richFile, clipboard_));
}

bool TextSender::WaitClipboardThenPaste(const QString& expected, int delay) {
    return run(waitThenPasteSequence(expected, delay, clipboard_));
}

bool TextSender::PressKeyCodes(const QString& list, int delay) {
    KeySequence s = pressKeyCodesSequence(list);
    // An empty or unreadable list queues nothing and reports success, so no "typing unavailable"
    // toast appears.
    if (s.steps.empty()) return true;
    // The delay comes first; run() then puts the focus wait after it, right before the first key.
    s.steps.insert(s.steps.begin(), KeyStep::wait(delay));
    return run(std::move(s));
}

QString TextSender::PlainClipboard() {
    if (!clipboard_.hasText()) return {};
    const QString text = clipboard_.text();
    // Writing the text back drops every other format the clipboard held.
    clipboard_.setText(text);
    return text;
}

bool TextSender::sendText(const QString& text, int kind, const QString& richFile) {
    // Kind 3 pastes and presses Enter, kind 2 only pastes, and kinds 0 and 1 type with the per-key
    // delay.
    if (kind >= 2) return PasteText(text, kind == 3, richFile);
    return SendKeys(text, true);
}

QString typingUnavailableMessage() {
    return u"Typing into other windows is not available on this desktop"_s;
}

void registerTextCommands(CommandDispatcher& dispatcher, TextSender& sender, Expander& expander,
                          ExecutionHost& host, TextCommandServices services) {
    // One Rows object is shared by all row lambdas. `dispatcher` is captured by reference only for
    // the local `row` helper, which is used only during this call.
    const auto rows = std::make_shared<Rows>(Rows{sender, expander, host, std::move(services)});
    const auto row = [&dispatcher, rows](const QString& name, auto handler) {
        dispatcher.registerRow(name,
                               [rows, handler](const CommandCall& c) { return handler(*rows, c); });
    };
    row(u"$TEXTCLEAN$"_s, [](const Rows& r, const CommandCall&) {
        r.sender.PlainClipboard();
        return RowResult{};
    });
    row(u"$TEXTCLEANPASTE$"_s,
        [](const Rows& r, const CommandCall&) { return r.cleanPaste(0, false); });
    row(u"$TEXTCLEANPASTE2$"_s,
        [](const Rows& r, const CommandCall&) { return r.cleanPaste(10, true); });
    row(u"$TEXTREGEX$"_s,
        [](const Rows& r, const CommandCall& c) { return r.regex(c, 0, false, false); });
    row(u"$TEXTREGEXPASTE2$"_s,
        [](const Rows& r, const CommandCall& c) { return r.regex(c, 0, true, false); });
    // Unlike $TEXTREGEXPASTE2$, this row activates the earlier window and waits 50 ms before
    // pasting.
    row(u"$TEXTREGEXPASTE$"_s,
        [](const Rows& r, const CommandCall& c) { return r.regex(c, 50, true, true); });
    // This registers $PASTE1$ to $PASTE4$, each capturing its own `n`.
    for (int n = 1; n <= 4; ++n)
        row(u"$PASTE%1$"_s.arg(n),
            [n](const Rows& r, const CommandCall&) { return r.pasteClip(n); });
    row(u"$SENDTEXT$"_s, [](const Rows& r, const CommandCall& c) { return r.sendText(c, 0); });
    row(u"$SENDTEXT2$"_s, [](const Rows& r, const CommandCall& c) { return r.sendText(c, 2); });
    row(u"$SENDTEXT3$"_s, [](const Rows& r, const CommandCall& c) { return r.sendText(c, 3); });
    row(u"$BACK$"_s, [](const Rows& r, const CommandCall&) {
        r.activate();
        return RowResult{};
    });
    row(u"$KEYS$"_s, [](const Rows& r, const CommandCall& c) { return r.sendKeys(c, false); });
    row(u"$SENDKEYS$"_s, [](const Rows& r, const CommandCall& c) { return r.sendKeys(c, true); });
}

} // namespace lorvanta
