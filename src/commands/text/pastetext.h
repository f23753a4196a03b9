#pragma once

#include "keysequence.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace lorvanta {

class TextClipboard;

// The waits around a paste, taken from "{bpause n}" (or "{pause n}"),
// "{apause n}" and "{aapause n}" tokens in any case; each token is removed.
struct PasteTimings {
    int before = 50;     // at least 10
    int after = 100;     // at least 30
    int afterEnter = 60; // at least 0
};
PasteTimings takePasteTimings(QString& text);

// A rich-text file's content for the clipboard: ".rtf" as RTF, ".htm" and
// ".html" as the HTML between the body tags. Nothing for other files, empty
// files and read errors.
struct RichContent {
    QString plain;
    QByteArray rtf;
    QString html;
};
std::optional<RichContent> loadRichFile(const QString& path);

// PasteText: the clipboard's whole content is saved, the text (or the rich
// file) goes onto it, Ctrl+V after the before-wait, Enter when asked, and
// the saved content comes back at the end, also when a key failed.
KeySequence pasteSequence(QString text, bool pressEnter, const QString& richFile,
                          TextClipboard& clipboard);

// WaitClipboardThenPaste: after `delay` ms, up to 500 ms until the clipboard
// shows `expected`, then Ctrl+V.
KeySequence waitThenPasteSequence(const QString& expected, int delay, TextClipboard& clipboard);

// Ctrl+V as four key events.
void appendCtrlV(KeySequence& sequence);

} // namespace lorvanta
