#include "clipstore.h"

#include "cliptext.h"
#include "core/ini/atomicfile.h"
#include "core/ini/myinifiles.h"

#include <QFile>

namespace lorvanta {

bool ClipList::capture(const QString& marked, const QDateTime& when) {
    if (!items_.empty() && items_.back().clipb == marked) return false;
    TMyClipItem clip;
    clip.clipb = marked;
    clip.ts = when;
    items_.push_back(std::move(clip));
    return true;
}

int ClipList::indexOfText(const QString& marked) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].clipb.compare(marked, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int ClipList::indexOfClip(const TMyClipItem& clip) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].clipb == clip.clipb && items_[i].ts == clip.ts) return int(i);
    return -1;
}

const TMyClipItem* ClipList::newest(int n) const {
    if (n < 1 || n > size()) return nullptr;
    return &items_[items_.size() - size_t(n)];
}

std::vector<TMyClipItem> ClipList::newestFirst() const {
    return {items_.rbegin(), items_.rend()};
}

namespace {

// Wall-clock milliseconds, read from the fields: arithmetic on local
// QDateTimes asks the time zone on every step, which a store of thousands
// of clips cannot afford. The capture times are wall-clock times too.
qint64 wallClock(const QDateTime& t) {
    return t.date().toJulianDay() * 86400000 + t.time().msecsSinceStartOfDay();
}

} // namespace

bool clipKept(const TMyClipItem& clip, const QDateTime& now, int hours) {
    return wallClock(now) < wallClock(clip.ts) + qint64(hours) * 3600000;
}

namespace {

// The store is all ASCII apart from its byte order mark, so it is written
// and, in its usual shape, read as bytes: at 5,000 clips the general ini
// layer's line objects cost several times the file's own work.
QByteArray storeBytes(const std::vector<TMyClipItem>& clips, const QDateTime& now, int hours) {
    qsizetype size = 3;
    for (const TMyClipItem& clip : clips)
        size += clip.clipb.size() * 4 + 120;
    QByteArray out;
    out.reserve(size);
    out += "\xEF\xBB\xBF";
    int n = 0;
    for (const TMyClipItem& clip : clips) {
        if (!clipKept(clip, now, hours)) continue;
        if (n > 0) out += "\r\n";
        out += "[C" + QByteArray::number(n++) + "]\r\ntxt=";
        appendHexUTF16(out, clip.clipb);
        out += "\r\ntime=";
        appendHexUTF16(out, formatClipTime(clip.ts));
        out += "\r\n";
    }
    if (n > 0) out += "\r\n";
    return out;
}

// The values of one section as the ini layer would find them: the first
// line of each key, names without case, blanks around them trimmed.
struct RawSection {
    QByteArrayView txt, time;
    bool hasTxt = false, hasTime = false, seen = false;
};

bool sectionNumber(QByteArrayView name, qsizetype& n) {
    if (name.size() < 2 || (name[0] != 'C' && name[0] != 'c')) return false;
    bool ok = false;
    n = name.sliced(1).toLongLong(&ok);
    // "C01" is not "C1" to the ini layer.
    return ok && n >= 0 && QByteArray::number(n) == name.sliced(1);
}

// False when the file is not plain ASCII ini (then the ini layer reads it).
bool scanStore(QByteArrayView bytes, std::vector<RawSection>& sections) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    RawSection* current = nullptr;
    bool firstOfName = false;
    while (!bytes.isEmpty()) {
        qsizetype end = bytes.indexOf('\n');
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.first(end).trimmed();
        bytes = bytes.sliced(std::min(end + 1, bytes.size()));
        for (const char c : line)
            if (uchar(c) >= 0x80 || c == 0) return false;
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            qsizetype n = 0;
            current = nullptr;
            if (!sectionNumber(line.sliced(1, line.size() - 2).trimmed(), n)) continue;
            if (n > qsizetype(sections.size()) + 100000) return false;
            if (size_t(n) >= sections.size()) sections.resize(size_t(n) + 1);
            current = &sections[size_t(n)];
            firstOfName = !current->seen;
            current->seen = true;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || !firstOfName || eq < 0) continue;
        const QByteArrayView key = line.first(eq).trimmed();
        const QByteArrayView value = line.sliced(eq + 1).trimmed();
        if (key.compare("txt", Qt::CaseInsensitive) == 0 && !current->hasTxt)
            current->txt = value, current->hasTxt = true;
        else if (key.compare("time", Qt::CaseInsensitive) == 0 && !current->hasTime)
            current->time = value, current->hasTime = true;
    }
    return true;
}

std::optional<TMyClipItem> readClip(const QString& txt, const QString& time) {
    const std::optional<QDateTime> ts = parseClipTime(time);
    if (!ts) return std::nullopt;
    TMyClipItem clip;
    clip.clipb = txt;
    clip.ts = *ts;
    return clip;
}

std::vector<TMyClipItem> readIni(const TMemIniFile& ini, const QDateTime& now, int hours) {
    std::vector<TMyClipItem> out;
    for (int n = 0;; ++n) {
        const QString section = u'C' + QString::number(n);
        if (!ini.SectionExists(section)) break;
        const QString txt = ini.ReadString(section, QStringLiteral("txt"), QString());
        const QString time = ini.ReadString(section, QStringLiteral("time"), QStringLiteral("0"));
        std::optional<TMyClipItem> clip = readClip(HexDecodeUTF16(txt), HexDecodeUTF16(time));
        if (!clip) break;
        if (clipKept(*clip, now, hours)) out.push_back(std::move(*clip));
    }
    return out;
}

std::vector<TMyClipItem> readBytes(const QByteArray& bytes, const QDateTime& now, int hours) {
    std::vector<RawSection> sections;
    if (!scanStore(bytes, sections))
        return readIni(TMemIniFile::FromText(QString::fromUtf8(bytes)), now, hours);
    std::vector<TMyClipItem> out;
    out.reserve(sections.size());
    for (const RawSection& raw : sections) {
        if (!raw.seen) break;
        std::optional<TMyClipItem> clip = readClip(
            HexDecodeUTF16(raw.txt), raw.hasTime ? HexDecodeUTF16(raw.time) : HexDecodeUTF16(u"0"));
        if (!clip) break;
        if (clipKept(*clip, now, hours)) out.push_back(std::move(*clip));
    }
    return out;
}

} // namespace

QString clipStoreText(const std::vector<TMyClipItem>& clips, const QDateTime& now, int hours) {
    return QString::fromUtf8(storeBytes(clips, now, hours).sliced(3));
}

IoStatus writeClipStore(const QString& path, const std::vector<TMyClipItem>& clips,
                        const QDateTime& now, int hours) {
    return writeFileAtomically(path, storeBytes(clips, now, hours), {}, kPrivateFileMode);
}

std::vector<TMyClipItem> readClipStore(const QString& path, const QDateTime& now, int hours) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // Other encodings (a UTF-16 store) go through the ini layer.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return readIni(TMemIniFile::Create(path), now, hours);
    return readBytes(bytes, now, hours);
}

std::vector<TMyClipItem> parseClipStore(const QString& text, const QDateTime& now, int hours) {
    return readBytes(text.toUtf8(), now, hours);
}

} // namespace lorvanta
