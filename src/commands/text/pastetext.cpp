/*
 * Builds the key sequences that paste text. takePasteTimings strips pause tokens from the text,
 * and loadRichFile reads an RTF or HTML file. pasteSequence saves the clipboard and fills it in an
 * action step, sends Ctrl+V between waits, and restores the clipboard in atEnd.
 * waitThenPasteSequence polls the clipboard for an expected text before sending Ctrl+V.
 */
#include "pastetext.h"

#include "core/text/richtext.h"
#include "sendkeys.h"
#include "textclipboard.h"
#include "textrules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace lorvanta {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr quint32 kControl = 0xffe3;
constexpr quint32 kV = 'v';
constexpr quint32 kReturn = 0xff0d;
constexpr int kClipboardWaitMs = 500;

// The number of the first "{name N}" token (any case), which is removed.
std::optional<int> takeToken(QString& text, const QString& name) {
    const QString open = u'{' + name;
    const qsizetype at = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    // The closing brace is looked for after the name, so "{apause 200}" yields 200.
    const qsizetype close = text.indexOf(u'}', at + open.size());
    if (close < 0) return std::nullopt;
    bool ok = false;
    const int n = text.mid(at + open.size(), close - at - open.size()).trimmed().toInt(&ok);
    // The token is removed even when its number does not parse, so "{pause x}" disappears and the
    // default is kept.
    text.remove(at, close + 1 - at);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString decodeHtml(const QByteArray& bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

PasteTimings takePasteTimings(QString& text) {
    PasteTimings t;
    // Values are clamped, so "{apause 5}" gives 30 ms. Only the first token of each name is taken;
    // repeats stay in the text.
    if (const auto n = takeToken(text, u"apause"_s)) t.after = std::clamp(*n, 30, kMaxPauseMs);
    // "{pause n}" is read only when there is no "{bpause n}"; when both are present, the "{pause
    // n}" token stays in the text.
    if (const auto n = takeToken(text, u"bpause"_s))
        t.before = std::clamp(*n, 10, kMaxPauseMs);
    else if (const auto p = takeToken(text, u"pause"_s))
        t.before = std::clamp(*p, 10, kMaxPauseMs);
    if (const auto n = takeToken(text, u"aapause"_s)) t.afterEnter = std::clamp(*n, 0, kMaxPauseMs);
    return t;
}

std::optional<RichContent> loadRichFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"rtf"_s && suffix != u"htm"_s && suffix != u"html"_s) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return std::nullopt;
    RichContent rich;
    if (suffix == u"rtf"_s) {
        rich.rtf = bytes;
        // Latin-1 is used only to derive the plain fallback; the raw RTF bytes go to the clipboard
        // unchanged.
        rich.plain = rtfToPlain(QString::fromLatin1(bytes));
        return rich;
    }
    QString html = decodeHtml(bytes);
    const qsizetype body = html.indexOf(u"<body"_s, 0, Qt::CaseInsensitive);
    const qsizetype bodyEnd = body < 0 ? -1 : html.indexOf(u'>', body);
    const qsizetype close = html.indexOf(u"</body>"_s, 0, Qt::CaseInsensitive);
    // The text between the opening body tag's '>' and "</body>" is kept; a file without both tags
    // keeps its whole text.
    if (bodyEnd >= 0 && close > bodyEnd) html = html.mid(bodyEnd + 1, close - bodyEnd - 1);
    rich.html = html;
    rich.plain = HtmlToText(html);
    if (rich.html.trimmed().isEmpty()) return std::nullopt; // nothing to paste
    return rich;
}

void appendCtrlV(KeySequence& sequence) {
    sequence.steps.push_back(KeyStep::press(kControl));
    sequence.steps.push_back(KeyStep::tap(kV));
    sequence.steps.push_back(KeyStep::release(kControl));
}

KeySequence pasteSequence(QString text, bool pressEnter, const QString& richFile,
                          TextClipboard& clipboard) {
    const PasteTimings t = takePasteTimings(text);
    const std::optional<RichContent> rich =
        richFile.isEmpty() ? std::nullopt : loadRichFile(richFile);
    // The snapshot is shared by the first step and the clean-up, so the clipboard is restored only
    // if the save actually ran.
    auto saved = std::make_shared<std::optional<ClipboardSnapshot>>();
    KeySequence s;
    // The clipboard is captured by reference and must outlive the sequence.
    s.steps.push_back(KeyStep::act([&clipboard, saved, text, rich] {
        *saved = clipboard.save();
        if (rich)
            clipboard.setRich(rich->plain, rich->rtf, rich->html);
        else
            clipboard.setText(text);
        return true;
    }));
    s.steps.push_back(KeyStep::wait(t.before));
    appendCtrlV(s);
    s.steps.push_back(KeyStep::wait(t.after));
    if (pressEnter) s.steps.push_back(KeyStep::tap(kReturn));
    // The afterEnter wait is added even when no Enter is sent.
    s.steps.push_back(KeyStep::wait(t.afterEnter));
    s.atEnd.push_back([&clipboard, saved] {
        if (*saved) clipboard.restore(**saved);
    });
    return s;
}

KeySequence waitThenPasteSequence(const QString& expected, int delay, TextClipboard& clipboard) {
    KeySequence s;
    s.steps.push_back(KeyStep::wait(delay));
    // Polls every 10 ms for up to kClipboardWaitMs, then pastes whether or not the text has
    // arrived.
    s.steps.push_back(KeyStep::waitUntil(
        [&clipboard, expected] { return clipboard.text() == expected; }, kClipboardWaitMs));
    appendCtrlV(s);
    return s;
}

} // namespace lorvanta
