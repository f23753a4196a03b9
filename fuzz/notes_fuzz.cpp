// A note file as the notes window and the note commands read it: the bytes
// are the file (any byte order mark, UTF-8, or Windows-1252 bytes among
// them). A damaged one is kept aside whole; the lines read are written as a
// note and must read back the same.
// The same bytes, as typed text, go through the title rules and the
// "name: text" split, whose results must be safe file names.

#include "core/util/notices.h"
#include "fuzzsupport.h"
#include "notes/store/notefiles.h"
#include "notes/store/notetext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace lorvanta;
using lorvanta::fuzz::expectSame;

namespace {

QString canonical(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += QString::number(line.size()) + u':' + line + u'\n';
    return out;
}

// A sanitised title names one plain file in the notes folder.
void checkTitle(const QString& title, const char* what) {
    if (title.contains(u'/') || title == u"." || title == u"..") std::abort();
    for (const QChar c : title)
        if (c.unicode() < 32) std::abort();
    expectSame(what, title, SanitizeNoteTitle(title));
}

void checkTitles(const QString& text) {
    checkTitle(SanitizeNoteTitle(text), "sanitised title");
    const QString title = TitleFromText(text, QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    if (title.isEmpty() || title.size() > 40) std::abort();
    checkTitle(title, "title from text");
    const TitledText split = SplitTitledText(text);
    if (split.found) checkTitle(SanitizeNoteTitle(split.title), "split title");

    const QStringList pinned = ParsePinnedNotes(text);
    expectSame("pinned notes", canonical(pinned),
               canonical(ParsePinnedNotes(JoinPinnedNotes(pinned))));
    expectSame("note lines", canonical(SplitNoteLines(text)),
               canonical(SplitNoteLines(JoinNoteLines(SplitNoteLines(text)))));
}

// A search for the text's first few characters: counted hits and the
// excerpt around each stay within their bounds.
void checkSearch(const QString& text) {
    const QString needle = text.left(3).toLower();
    const QString haystack = text.toLower();
    const int hits = CountHits(haystack, needle);
    if (hits < 0 || (needle.isEmpty() && hits != 0)) std::abort();
    for (qsizetype at = haystack.indexOf(needle); at >= 0 && !needle.isEmpty();
         at = haystack.indexOf(needle, at + needle.size()))
        if (HitExcerpt(text, at).size() > 82) std::abort();
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QString folder = lorvanta::fuzz::scratchFolder();
    const QString note = folder + QStringLiteral("/note.txt");
    const QString copy = folder + QStringLiteral("/copy.txt");
    lorvanta::fuzz::writeFile(note, lorvanta::fuzz::bytes(data, size));

    const QString text = ReadNoteText(note);
    bool ok = false;
    const QStringList lines = ReadNoteLines(note, &ok);
    if (!ok) std::abort();
    // A damaged note goes aside whole, and the note starts empty.
    const QString aside = note + QStringLiteral(".damaged");
    if (!QFileInfo::exists(note)) {
        QFile kept(aside);
        if (!lines.isEmpty() || !kept.open(QIODevice::ReadOnly) ||
            kept.readAll() != lorvanta::fuzz::bytes(data, size))
            std::abort();
        QFile::remove(aside);
    } else if (QFileInfo::exists(aside)) {
        std::abort();
    }
    notices::takePending();
    if (text.endsWith(u'\n') || text.endsWith(u'\r')) std::abort();
    if (!WriteNoteLines(copy, lines).ok()) std::abort();
    expectSame("note file", canonical(lines), canonical(ReadNoteLines(copy)));
    // The decoder never leaves a lone surrogate behind.
    if (!text.isValidUtf16()) std::abort();
    if (size <= 4096) {
        checkTitles(text);
        checkSearch(text);
    }
    return 0;
}
