/*
 * Reads and writes the index cache text, one line of tagged fields per entry, with values escaped
 * through four entities. formatIndexCache writes the entries in index order, and parseIndexCache
 * splits the lines back and pulls each field out by its tag, building an item only when the "exet"
 * field is "1". SaveIndexCache and LoadIndexCache wrap the two with an atomic UTF-8 write and a
 * decodeText read.
 */
#include "scancache.h"

#include "core/ini/atomicfile.h"
#include "core/ini/textcodec.h"

#include <QFile>
#include <array>

namespace lorvanta {

namespace {

struct Escape {
    QStringView text;
    QChar ch;
};
// "&amp;" first: an "&" is escaped only where it would otherwise read as one of these.
constexpr std::array<Escape, 4> kEscapes{{
    {u"&amp;", u'&'},
    {u"&lt;", u'<'},
    {u"&#10;", u'\n'},
    {u"&#13;", u'\r'},
}};

QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        bool ampEscape = false;
        // An "&" is escaped only when the text after it already spells an entity: "a&b" stays
        // "a&b", while "&lt;" is written as "&amp;lt;".
        if (c == u'&')
            for (const Escape& e : kEscapes)
                ampEscape = ampEscape || QStringView(value).mid(i).startsWith(e.text);
        if (c == u'&' && !ampEscape)
            out += c;
        else if (c == u'&' || c == u'<' || c == u'\n' || c == u'\r')
            for (const Escape& e : kEscapes) {
                if (e.ch == c) out += e.text;
            }
        else
            out += c;
    }
    return out;
}

QString unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    // Scans left to right and jumps past each matched entity, so "&amp;lt;" gives "&" followed by
    // "lt;" and reads back as "&lt;" rather than "<".
    for (qsizetype i = 0; i < value.size();) {
        const Escape* hit = nullptr;
        if (value[i] == u'&')
            for (const Escape& e : kEscapes)
                if (value.mid(i).startsWith(e.text)) hit = &e;
        if (hit) {
            out += hit->ch;
            i += hit->text.size();
        } else {
            out += value[i++];
        }
    }
    return out;
}

QString tagged(const char* tag, const QString& value) {
    const QString t = QString::fromLatin1(tag);
    return u'<' + t + u'>' + escaped(value) + u"</" + t + u'>';
}

// The text between the first opening tag and the first closing tag after it.
QString field(const QString& line, const char* tag) {
    const QString t = QString::fromLatin1(tag);
    const QString open = u'<' + t + u'>';
    const qsizetype start = line.indexOf(open);
    if (start < 0) return {};
    const qsizetype from = start + open.size();
    const qsizetype end = line.indexOf(u"</" + t + u'>', from);
    // A missing closing tag takes the rest of the line; a missing opening tag gives an empty
    // value.
    return unescaped(QStringView(line).mid(from, end < 0 ? -1 : end - from));
}

} // namespace

QString formatIndexCache(const IndexList& list) {
    QString out;
    for (const IndexList::Entry& e : list.entries()) {
        if (e.item) {
            const TMyShellItem& it = *e.item;
            out += tagged("exet", QStringLiteral("1")) + tagged("exe1", it.name) +
                   tagged("exe2", it.root) + tagged("exe3", it.path) +
                   tagged("exe4", QString::fromLatin1(it.ps));
            // After the five fields, where a reader that knows only those
            // passes them by: what an application's entry said.
            if (!it.terms.isEmpty()) out += tagged("exe5", it.terms) + tagged("exe6", it.title);
        }
        // An entry without an item still writes its line break, keeping one line per entry.
        out += u"\r\n";
    }
    return out;
}

void parseIndexCache(const QString& text, IndexList& list) {
    QStringList lines = text.split(u'\n');
    // The final line break leaves an empty last piece; dropping it keeps n entries at n lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QString name = field(line, "exe1");
        std::unique_ptr<TMyShellItem> item;
        // A line without "exet" set to "1", an empty one included, becomes an entry without an
        // item.
        if (field(line, "exet") == u"1") {
            item = std::make_unique<TMyShellItem>();
            item->name = name;
            item->root = field(line, "exe2");
            item->path = field(line, "exe3");
            item->ps = field(line, "exe4").toLatin1();
            item->terms = field(line, "exe5");
            // The title is read only alongside words, mirroring the writer, which writes both or
            // neither.
            if (!item->terms.isEmpty()) item->title = field(line, "exe6");
        }
        list.append(name, std::move(item));
    }
}

IoStatus SaveIndexCache(const QString& file, const IndexList& list) {
    return writeFileAtomically(file, encodeUtf8WithBom(formatIndexCache(list)));
}

bool LoadIndexCache(const QString& file, IndexList& list) {
    QFile f(file);
    // Returns before clearing, so a file that cannot be opened leaves the list as it was.
    if (!f.open(QIODevice::ReadOnly)) return false;
    list.clear();
    parseIndexCache(decodeText(f.readAll()), list);
    return true;
}

} // namespace lorvanta
