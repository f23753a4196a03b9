#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lorvanta {

// The pure text rules of notes: how a title becomes a safe file name, how a
// title is derived from text, how "name: text" input splits, and the search
// hit counting and excerpt. No file access.

// Trims blanks and control characters, replaces control characters and
// "*/:<>?\{|} and the double quote by "_", then drops trailing blanks and
// dots. The result never names a folder or leaves one ("..", "a/b", "/x"
// all come out as plain file names or empty). Empty means no title.
QString SanitizeNoteTitle(const QString& title);

// A title for a note made from text: its first non-blank line, cut to 40
// characters (before the last blank when that is at position 16 or later),
// sanitised; "Note yyyy-MM-dd HHmm" of `now` when nothing usable remains.
QString TitleFromText(const QString& text, const QDateTime& now);

// "name: text" as "-n" and "-an" read it: a colon at position 2 or later
// (1-based), not the last character and followed by a blank. Without one,
// `found` is false and nothing else is set.
struct TitledText {
    bool found = false;
    QString title; // trimmed
    QString text;  // trimmed
};
TitledText SplitTitledText(const QString& input);

// Lines split at CR LF, LF or CR, as a text editor's line list holds them: a
// final line break does not start another line.
QStringList SplitNoteLines(const QString& text);
// The lines, each ended by CR LF.
QString JoinNoteLines(const QStringList& lines);

// Non-overlapping occurrences of `needle` in `haystack` (both already in one
// case); 0 for an empty needle.
int CountHits(const QString& haystack, const QString& needle);
// The line around the occurrence at `at`,
// at most 80 characters with "…" on a cut side; tabs become blanks.
QString HitExcerpt(const QString& text, qsizetype at);

// The pinned titles of notespinned ("|"-separated, trimmed, no empties) and back.
QStringList ParsePinnedNotes(const QString& setting);
QString JoinPinnedNotes(const QStringList& titles);

} // namespace lorvanta
