#pragma once

// Keyword files (".exc"): the form in which keywords travel between
// installations. A keyword file is an ini file with a "main" section, whose
// "description" says what the file holds, and one section per keyword in the
// settings file's keyword form, every one headed "[W]".

#include "core/ini/iostatus.h"
#include "core/keywords/exeword.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace lorvanta {

// What an export leaves out, and the file's description.
struct KeywordExportOptions {
    QString description;
    bool includeTags = true;
    bool includeHotkeys = true;
    bool includeIcons = true;
};

// The text of a keyword file holding `words` in their order (without the
// byte order mark). A line break inside a value would split it over two
// lines of the file and break it, so it is written as "{BR}", which
// commands and parameters read as a line break anyway.
QString keywordFileText(std::span<const TExeWord* const> words,
                        const KeywordExportOptions& options);

// Writes the keyword file atomically as UTF-8 with byte order mark and CR LF,
// readable by the user's other programs (the umask decides). The store is
// not touched. A failure names the file and the reason.
IoStatus exportKeywords(const QString& fileName, std::span<const TExeWord* const> words,
                        const KeywordExportOptions& options);

// A keyword file read for import. Either the whole file was understood and
// `words` holds every keyword of it, or nothing is taken: `status` fails with
// a message that names the file and the line that could not be read, and
// `words` is empty.
struct KeywordFileRead {
    IoStatus status;
    int errorLine = 0; // 1-based line of the failure; 0 when none or the file as a whole
    QString description;
    // In the order the keyword reader gives them: for a file of "[W]"
    // sections the reverse of the file's order.
    std::vector<std::unique_ptr<TExeWord>> words;

    bool ok() const { return status.ok(); }
};

// Reads `fileName` for import. Accepted: UTF-8 (with or without byte order
// mark, invalid bytes read as Windows-1252) or UTF-16, CR LF or LF, the
// settings file's keyword sections flattened or numbered, other sections
// ignored. A file with sections but no keyword section is an empty import.
// Refused, with the line: text before the first section, a line that is
// neither a section, a setting, a comment nor blank, a keyword section
// without "keywords", a number field (open, key, keymod, iconidx, runas,
// hist, one, disabled) that is no number, a NUL or another control
// character than tab, line ends, ESC and the old end-of-file mark (binary
// data); and, for the file as a whole, one that cannot be read, is over
// 64 MiB, or holds no section at all (an empty file included).
KeywordFileRead readKeywordFile(const QString& fileName);
// The same for bytes already in memory (a download); `name` is what the
// messages call it.
KeywordFileRead readKeywordBytes(const QByteArray& bytes, const QString& name);

} // namespace lorvanta
