/*
 * Turns keywords into keyword file text and reads such text back for import. Export works on
 * copies whose line breaks become "{BR}", writes the description and keywords through an in-memory
 * ini file, and stores the text atomically as UTF-8 with byte order mark. Import decodes the bytes
 * and runs checkText over the whole text before the ini layer sees it. Any problem becomes a
 * failed result that names the file and, where known, the line. readKeywordFile puts the open,
 * size and read checks in front of readKeywordBytes.
 */
#include "keywordfile.h"

#include "core/ini/atomicfile.h"
#include "core/ini/myinifiles.h"
#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"

#include <QFile>
#include <algorithm>

namespace lorvanta {

namespace {

// Shared by export and import, so the description one writes is the one the other reads.
const QString kMain = QStringLiteral("main");
const QString kDescription = QStringLiteral("description");

// A keyword file is a few kilobytes; anything near this is no keyword file,
// and reading it whole would only cost memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// Returns the value untouched when it holds no break. "\r\n" is replaced first so that the pair
// becomes one "{BR}": "a\r\nb" gives "a{BR}b", where replacing '\n' first would give "a{BR}{BR}b".
QString withoutLineBreaks(const QString& value) {
    if (!value.contains(u'\n') && !value.contains(u'\r')) return value;
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral("{BR}"));
    v.replace(u'\n', QStringLiteral("{BR}"));
    v.replace(u'\r', QStringLiteral("{BR}"));
    return v;
}

// A copy, so that the store's keywords keep their real line breaks.
std::unique_ptr<TExeWord> exportable(const TExeWord& w) {
    auto copy = std::make_unique<TExeWord>(w);
    for (QString* field : {&copy->keywords, &copy->command, &copy->path, &copy->parameters,
                           &copy->comment, &copy->group, &copy->iconpath})
        *field = withoutLineBreaks(*field);
    return copy;
}

// Keys whose values must read as integers; compared without case, as ini keys are.
bool isNumberKey(QStringView key) {
    static const QStringList keys{QStringLiteral("open"),   QStringLiteral("key"),
                                  QStringLiteral("keymod"), QStringLiteral("iconidx"),
                                  QStringLiteral("runas"),  QStringLiteral("hist"),
                                  QStringLiteral("one"),    QStringLiteral("disabled")};
    for (const QString& k : keys)
        if (key.compare(k, Qt::CaseInsensitive) == 0) return true;
    return false;
}

struct Problem {
    // An empty reason means no problem; a keyword-section problem always has a line of at least 1,
    // which endSection's callers test.
    int line = 0; // 0: the file as a whole
    QString reason;
};

// The 1-based line that holds character `at`.
int lineOf(QStringView text, qsizetype at) {
    // Counts the '\n' before `at`: a character on the third line has two before it, so 3.
    return int(text.first(at).count(u'\n')) + 1;
}

// Checks the text line by line the way the ini layer will read it, so that
// what the layer would silently drop stops the import instead.
Problem checkText(const QString& text) {
    // No text file holds these; tabs, line ends, ESC and the old end-of-file
    // mark are text. Judged one by one, not by their share, so that what an
    // export writes is judged as the file it came from.
    const auto bad = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != 0x1B && u != 0x1A;
    });
    // Binary data stops the check before any line is judged, reporting the line of the first bad
    // character.
    if (bad != text.cend())
        return {lineOf(text, bad - text.cbegin()),
                QStringLiteral("it holds binary data, so it is no keyword file")};
    // inKeyword marks sections whose name starts with W ("[W]", "[W12]"); sawKeywords says whether
    // the current one has had a "keywords" line yet.
    bool inSection = false, inKeyword = false, sawKeywords = false;
    int sectionLine = 0, lineNo = 0, sections = 0;
    // Run at each new header and once after the last line, so a keyword section without "keywords"
    // is reported at its own header line.
    const auto endSection = [&]() -> Problem {
        if (inKeyword && !sawKeywords)
            return {sectionLine, QStringLiteral("the keyword section has no \"keywords\" line")};
        return {};
    };
    // Empty pieces are kept, so lineNo counts blank lines and agrees with lineOf.
    for (QStringView raw : QStringView(text).tokenize(u'\n')) {
        ++lineNo;
        const QStringView line = trimIni(raw);
        if (line.isEmpty() || line.front() == u';') continue;
        if (line.front() == u'[' && line.back() == u']') {
            if (Problem p = endSection(); p.line) return p;
            const QStringView name = trimIni(line.sliced(1, line.size() - 2));
            inSection = true;
            inKeyword = name.startsWith(u'W', Qt::CaseInsensitive);
            sawKeywords = false;
            sectionLine = lineNo;
            ++sections;
            continue;
        }
        // Before the first header only blank lines and comments pass.
        if (!inSection)
            return {lineNo, QStringLiteral("text before the first section; it is no keyword file")};
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return {lineNo,
                    QStringLiteral("the line is neither a section, a setting nor a comment")};
        // Settings of other sections, "main" included, are not judged.
        if (!inKeyword) continue;
        const QStringView key = trimIni(line.first(eq));
        const QString value = trimIni(line.sliced(eq + 1)).toString();
        if (key.compare(u"keywords", Qt::CaseInsensitive) == 0) sawKeywords = true;
        int number = 0;
        // Only whether the value parses matters; `number` itself is dropped.
        if (isNumberKey(key) && !parseIniInteger(value, number))
            return {lineNo, QStringLiteral("the value of \"%1\" is not a number").arg(key)};
    }
    if (Problem p = endSection(); p.line) return p;
    // An empty file, or one of only blanks and comments, ends here.
    if (sections == 0) return {0, QStringLiteral("it holds no section, so it is no keyword file")};
    return {};
}

KeywordFileRead failed(const QString& name, const Problem& p) {
    KeywordFileRead r;
    r.errorLine = p.line;
    const QString where = p.line > 0 ? QStringLiteral("line %1: ").arg(p.line) : QString();
    r.status =
        IoStatus::failure(IoStatus::Code::ReadFailed,
                          QStringLiteral("Cannot import \"%1\": %2%3.").arg(name, where, p.reason))
            .aboutFile(name);
    return r;
}

} // namespace

// `list` points into `copies`, which must outlive the WriteWords call; both are reserved to the
// input size.
QString keywordFileText(std::span<const TExeWord* const> words,
                        const KeywordExportOptions& options) {
    std::vector<std::unique_ptr<TExeWord>> copies;
    std::vector<const TExeWord*> list;
    copies.reserve(words.size());
    list.reserve(words.size());
    for (const TExeWord* w : words) {
        copies.push_back(exportable(*w));
        list.push_back(copies.back().get());
    }
    TMemIniFile ini = TMemIniFile::CreateFast(QString());
    ini.WriteMultiLineString(kMain, kDescription, options.description);
    WriteWords(ini, list, true, options.includeTags, options.includeHotkeys, options.includeIcons);
    ini.MyFlattenSections();
    return ini.text();
}

IoStatus exportKeywords(const QString& fileName, std::span<const TExeWord* const> words,
                        const KeywordExportOptions& options) {
    // Refused before anything is written or created.
    if (fileName.isEmpty())
        return IoStatus::failure(IoStatus::Code::OpenFailed,
                                 QStringLiteral("Cannot export keywords: no file was chosen."));
    IoStatus s = writeFileAtomically(fileName, encodeUtf8WithBom(keywordFileText(words, options)),
                                     {}, kSharedFileMode);
    if (s.ok()) return s;
    // The write's code is kept; only the message gains the file name.
    return IoStatus::failure(
               s.code(),
               QStringLiteral("Cannot export keywords to \"%1\": %2").arg(fileName, s.detail()))
        .aboutFile(fileName);
}

KeywordFileRead readKeywordBytes(const QByteArray& bytes, const QString& name) {
    const QString text = decodeText(bytes);
    // The check runs first, so the ini reader never sees a text it would read only in part.
    if (const Problem p = checkText(text); !p.reason.isEmpty()) return failed(name, p);
    KeywordFileRead r;
    TMemIniFile ini = TMemIniFile::FromText(text, name);
    r.description = DecodeMultiLineValue(ini.ReadString(kMain, kDescription, QString()));
    ReadWords(ini, r.words, true);
    return r;
}

namespace {

// The reason is QFile's own error text.
KeywordFileRead unreadable(const QString& fileName, IoStatus::Code code, const QFile& f) {
    KeywordFileRead r;
    r.status = IoStatus::failure(
                   code, QStringLiteral("Cannot import \"%1\": %2.").arg(fileName, f.errorString()))
                   .aboutFile(fileName);
    return r;
}

} // namespace

KeywordFileRead readKeywordFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return unreadable(fileName, IoStatus::Code::OpenFailed, f);
    // Checked before readAll, so an oversized file is never loaded.
    if (f.size() > kMaxFileSize)
        return failed(fileName, {0, QStringLiteral("it is too large for a keyword file")});
    const QByteArray bytes = f.readAll();
    // readAll reports no failure itself, so the device error is looked at after it.
    if (f.error() != QFileDevice::NoError)
        return unreadable(fileName, IoStatus::Code::ReadFailed, f);
    return readKeywordBytes(bytes, fileName);
}

} // namespace lorvanta
