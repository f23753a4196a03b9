/*
 * Two recording fakes, one for the execution host and one for the expansion services. Each keeps a
 * public `calls` log of the requests that have a visible effect, and holds a little state that its
 * getters read back: the input text, flags and the clipboard. A test or dry run presets the public
 * fields, such as `input`, `firstCandidate` or `clipboard`, then drives execution and reads
 * `calls` in order. The query methods report either those fields or fixed empty answers.
 */
#pragma once

// Stand-ins for the launcher window and the desktop services that record
// what execution asks of them: dry runs print from them, tests read them.

#include "core/expand/expansion.h"
#include "executionhost.h"

#include <QStringList>

namespace lorvanta {

// Each setter of the input text stores the text first and then logs it, through the comma
// operator, so `input` and `calls` always agree.
class RecordingHost final : public ExecutionHost {
public:
    // Each entry is the method's label, then a blank and the text when the text is not empty, for
    // example "toast Saved" or "hideWindow".
    QStringList calls;
    // The input box's text: read by inputText, openEditText and showListForInput, and replaced by
    // setNewWord, putBackInput and setInputText.
    QString input;
    // Set by setFailColour without a log entry; showsFailColour reads it back.
    bool fail = false;
    // Set only by closeProgram; closing() reports it, so later steps can see that the program is
    // shutting down.
    bool isClosing = false;
    // What takeFirstCandidate answers, whatever its argument; the test presets it.
    bool firstCandidate = false;

    QString inputText() const override { return input; }
    void setNewWord(const QString& t) override { input = t, note(u"setNewWord", t); }
    void setFailColour(bool f) override { fail = f; }
    bool showsFailColour() const override { return fail; }
    void selectInput(bool) override {}
    void putBackInput(const QString& t) override { input = t, note(u"putBackInput", t); }
    void setInputText(const QString& t) override { input = t, note(u"setInputText", t); }
    void toast(const QString& t) override { note(u"toast", t); }
    // The entry joins caption and text with ": ", so it always carries text.
    void messageBox(const QString& c, const QString& t) override {
        note(u"messageBox", c + u": " + t);
    }
    // The dialog's middle argument is not recorded.
    void inputDialog(const QString& c, const QString&, const QString& v) override {
        note(u"inputDialog", c + u": " + v);
    }
    void showInfoText(const QString& t, bool) override { note(u"showInfoText", t); }
    void bringToFront() override { note(u"bringToFront", {}); }
    // Logs the input text as it stands at the moment of the call.
    void openEditText() override { note(u"openEditText", input); }
    void showListForInput() override { note(u"showListForInput", input); }
    void refreshListQuietly(const QString& s) override { note(u"refreshList", s); }
    bool takeFirstCandidate(bool) override { return firstCandidate; }
    void hideListPane() override { note(u"hideListPane", {}); }
    void stopListTimer() override {}
    void hideWindow() override { note(u"hideWindow", {}); }
    void closeProgram() override { isClosing = true, note(u"closeProgram", {}); }
    bool closing() const override { return isClosing; }

private:
    // An empty text gives just the label, so toast("") and toast with no text are logged the same
    // way.
    void note(const char16_t* what, const QString& text) {
        calls.append(text.isEmpty() ? QString::fromUtf16(what)
                                    : QString::fromUtf16(what) + u' ' + text);
    }
};

// Desktop services that have nothing: empty clipboard, no selection, no notes.
class RecordingExpansionServices final : public ExpansionServices {
public:
    // Unlike the host, entries here always append the text after the label, so putInInput("") logs
    // the label followed by a trailing blank.
    QStringList calls;
    // Written by setClipboardText and emptied by clearClipboard, neither of which is logged;
    // preset it to give "$c$" something to insert.
    QString clipboard;

    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& t) override { clipboard = t; }
    QStringList clipboardFiles() override { return {}; }
    void clearClipboard() override { clipboard.clear(); }
    QString grabSelection(bool, bool) override { return {}; }
    bool inputWindowActive() override { return false; }
    QString inputSelectedText() override { return {}; }
    // The caret flag is not recorded.
    void putInInput(const QString& t, bool) override {
        calls.append(QStringLiteral("putInInput ") + t);
    }
    void clearInput() override { calls.append(QStringLiteral("clearInput")); }
    std::optional<QString> noteText(const QString&) override { return std::nullopt; }
    std::optional<QString> noteFile(const QString&) override { return std::nullopt; }
    QStringList newestClips(int) override { return {}; }
    void toast(const QString& t) override { calls.append(QStringLiteral("toast ") + t); }
    void minimizeAll() override { calls.append(QStringLiteral("minimizeAll")); }
    void undoMinimizeAll() override { calls.append(QStringLiteral("undoMinimizeAll")); }
    void rememberForegroundWindow() override {
        calls.append(QStringLiteral("rememberForegroundWindow"));
    }
    void playSound(const QString& p) override { calls.append(QStringLiteral("playSound ") + p); }
    // Logged under the short labels "copy", "cut" and "paste", not under the method names.
    void copyAction() override { calls.append(QStringLiteral("copy")); }
    void cutAction() override { calls.append(QStringLiteral("cut")); }
    void pasteAction() override { calls.append(QStringLiteral("paste")); }
};

} // namespace lorvanta
