#include "clipstore.h"

#include "cliptext.h"
#include "core/ini/atomicfile.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace lorvanta {

qint64 clipTextBytes(QStringView text) {
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            n += 1;
        else if (u < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode()))
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

bool ClipList::capture(const QString& marked, const QDateTime& when) {
    if (!items_.empty() && items_.back().clipb == marked) return false;
    TMyClipItem clip;
    clip.clipb = marked;
    clip.ts = when;
    append(std::move(clip));
    return true;
}

void ClipList::append(TMyClipItem clip) {
    bytes_ += clipTextBytes(clip.clipb);
    items_.push_back(std::move(clip));
}

void ClipList::removeAt(int i) {
    bytes_ -= clipTextBytes(items_[size_t(i)].clipb);
    items_.erase(items_.begin() + i);
}

void ClipList::clear() {
    items_.clear();
    bytes_ = 0;
}

int ClipList::dropOldestBeyond(qint64 maxBytes) {
    size_t n = 0;
    while (n < items_.size() && bytes_ > maxBytes)
        bytes_ -= clipTextBytes(items_[n++].clipb);
    items_.erase(items_.begin(), items_.begin() + qsizetype(n));
    return int(n);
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
// as bytes.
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

// Bytes that no text file holds: zeros, control characters other than the
// blanks (random data has about one in eight), or broken UTF-8. One pass
// without branches over a store that is nearly always ASCII.
bool binaryBytes(QByteArrayView bytes) {
    uchar control = 0, high = 0;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        control |= uchar(u < 0x20) & uchar(u != '\t') & uchar(u != '\n') & uchar(u != '\r');
        high |= u;
    }
    return control || ((high & 0x80) && !bytes.isValidUtf8());
}

// The lines of a store, each at most `cap` bytes: of a longer line only the
// start is kept and the rest passed over unread into memory, so an old
// store holding a copy of 100 MB costs its other clips only. The bytes are
// judged on the way.
class LineReader {
public:
    LineReader(QIODevice& in, qint64 cap) : in_(in), cap_(cap) {}

    // The next line without its line end; false at the end of the input.
    bool next(QByteArray& line, bool& cut) {
        line.resize(std::min<qint64>(cap_, kPiece) + 1);
        qint64 n = in_.readLine(line.data(), line.size());
        if (n <= 0) return false;
        line.truncate(n);
        keepTail(line);
        cut = false;
        // A line longer than the piece: the rest up to the cap is taken,
        // what lies beyond is passed over.
        while (!line.endsWith('\n') && !in_.atEnd()) {
            char piece[kPiece];
            n = in_.readLine(piece, sizeof piece);
            if (n <= 0) break;
            const QByteArrayView more(piece, n);
            keepTail(more);
            if (line.size() + n <= cap_)
                line += more;
            else
                cut = true;
            if (more.endsWith('\n')) break;
        }
        binary_ = binary_ || binaryBytes(line);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return true;
    }
    bool binary() const { return binary_; }
    // The input's last bytes, for the check of its end.
    const QByteArray& tail() const { return tail_; }
    bool failed() const { return in_.isSequential() ? false : !in_.atEnd(); }

private:
    static constexpr qint64 kPiece = 64 * 1024;
    void keepTail(QByteArrayView bytes) {
        tail_ += bytes.last(std::min<qsizetype>(bytes.size(), 4));
        tail_ = tail_.right(4);
    }
    QIODevice& in_;
    const qint64 cap_;
    QByteArray tail_;
    bool binary_ = false;
};

// The values of one section as the ini layer would find them: the first
// line of each key, names without case, blanks around them trimmed.
struct RawSection {
    QByteArray txt, time;
    bool hasTxt = false, hasTime = false;
    bool txtTooLong = false; // the value was longer than a clip may be
};

// What a scan of the store's lines found besides the sections.
struct Scan {
    std::map<qsizetype, RawSection> sections; // by number: gaps are allowed
    bool strayLine = false;                   // a line that is no section, key, comment or blank
    int misnamed = 0; // other sections holding a clip's keys: a damaged "[Cn]"
};

bool sectionNumber(QByteArrayView name, qsizetype& n) {
    if (name.size() < 2 || name.size() > 12 || (name[0] != 'C' && name[0] != 'c')) return false;
    bool ok = false;
    n = name.sliced(1).toLongLong(&ok);
    // "C01" is not "C1" to the ini layer.
    return ok && n >= 0 && QByteArray::number(n) == name.sliced(1);
}

// The store is all ASCII apart from its byte order mark, so it is read as
// bytes: at 5,000 clips the general ini layer's line objects cost several
// times the file's own work. Other text (a note in a section of its own) is
// UTF-8 by then, and only ever skipped.
Scan scanStore(LineReader& lines) {
    Scan scan;
    RawSection* current = nullptr;
    bool inOther = false, otherCounted = false;
    QByteArray buffer;
    bool cut = false;
    while (lines.next(buffer, cut)) {
        const QByteArrayView line = QByteArrayView(buffer).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            qsizetype n = 0;
            current = nullptr;
            inOther = !sectionNumber(line.sliced(1, line.size() - 2).trimmed(), n);
            otherCounted = false;
            if (inOther) continue;
            // A repeated section: the first counts.
            if (const auto [it, added] = scan.sections.try_emplace(n); added) current = &it->second;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            scan.strayLine = true;
            continue;
        }
        const QByteArrayView key = line.first(eq).trimmed();
        const bool clipKey = key.compare("txt", Qt::CaseInsensitive) == 0 ||
                             key.compare("time", Qt::CaseInsensitive) == 0;
        if (inOther && clipKey && !otherCounted) ++scan.misnamed, otherCounted = true;
        if (!current) continue;
        const QByteArrayView value = line.sliced(eq + 1).trimmed();
        if (key.compare("txt", Qt::CaseInsensitive) == 0 && !current->hasTxt) {
            current->txt = value.toByteArray(), current->hasTxt = true;
            current->txtTooLong = cut;
        } else if (key.compare("time", Qt::CaseInsensitive) == 0 && !current->hasTime) {
            current->time = value.toByteArray(), current->hasTime = true;
        }
    }
    return scan;
}

// The writer's form: four upper-case hex digits for each code unit.
// Decoding stops at the first pair that is not hex, and reads lower case,
// which the writer never writes: either is a damaged byte.
bool wholeHex(QByteArrayView hex, qsizetype decodedUnits) {
    return decodedUnits * 4 == hex.size() &&
           std::none_of(hex.begin(), hex.end(), [](char c) { return c >= 'a' && c <= 'f'; });
}

void addDamage(QString& damage, const QString& what) {
    if (!damage.isEmpty()) damage += QStringLiteral("; ");
    damage += what;
}

// A store's lines. `written` when the file has the form the writer gives it
// (UTF-8 with byte order mark), which ends with an empty line.
ClipStoreRead readStoreLines(QIODevice& in, bool written, const QDateTime& now, int hours,
                             const ClipStoreLimits& limits) {
    ClipStoreRead out;
    // "txt=" and the blanks around it, and four hex digits for each byte.
    const qint64 cap =
        limits.clipBytes > 0 ? limits.clipBytes * 4 + 64 : std::numeric_limits<qint64>::max() / 2;
    LineReader lines(in, cap);
    Scan scan = scanStore(lines);
    bool brokenText = false;
    out.unreadable = scan.misnamed;
    for (auto& [n, raw] : scan.sections) {
        // The writer gives every clip both; a damaged name loses one.
        if (!raw.hasTime || !raw.hasTxt) {
            ++out.unreadable;
            continue;
        }
        const QString timeText = HexDecodeUTF16(raw.time);
        // A time cut short by a damaged digit may still read as a day.
        const std::optional<QDateTime> ts = wholeHex(raw.time, timeText.size())
                                                ? parseClipTime(timeText)
                                                : std::optional<QDateTime>();
        if (!ts) {
            ++out.unreadable;
            continue;
        }
        TMyClipItem clip;
        clip.ts = *ts;
        if (!clipKept(clip, now, hours)) continue;
        // Each code unit is at least one byte: far too long a value is
        // skipped before it is decoded.
        if (raw.txtTooLong || (limits.clipBytes > 0 && raw.txt.size() / 4 > limits.clipBytes))
            continue;
        clip.clipb = HexDecodeUTF16(raw.txt);
        if (!wholeHex(raw.txt, clip.clipb.size())) brokenText = true;
        raw.txt.clear();
        if (limits.clipBytes > 0 && clipTextBytes(clip.clipb) > limits.clipBytes) continue;
        out.clips.push_back(std::move(clip));
    }
    if (limits.storeBytes > 0) {
        ClipList bounded;
        for (TMyClipItem& clip : out.clips)
            bounded.append(std::move(clip));
        bounded.dropOldestBeyond(limits.storeBytes);
        out.clips = bounded.items();
    }
    if (lines.failed()) {
        out.clips.clear();
        out.status = IoStatus::failure(IoStatus::Code::ReadFailed, in.errorString());
        return out;
    }
    if (lines.binary())
        addDamage(out.damage, QStringLiteral("it holds bytes that no text file holds"));
    if (scan.strayLine)
        addDamage(out.damage, QStringLiteral("it has lines that are not part of a clip store"));
    if (out.unreadable > 0)
        addDamage(out.damage,
                  out.unreadable == 1
                      ? QStringLiteral("1 clip could not be read")
                      : QStringLiteral("%1 clips could not be read").arg(out.unreadable));
    if (brokenText) addDamage(out.damage, QStringLiteral("the text of a clip is cut or broken"));
    // The writer ends every clip with an empty line; a file of its form
    // without one was cut off in its last clip.
    if (written && !scan.sections.empty() && !lines.tail().endsWith("\r\n\r\n"))
        addDamage(out.damage, QStringLiteral("it ends in the middle of a clip"));
    return out;
}

// Reads a store from `in` (a file or a buffer), whatever its byte order mark.
ClipStoreRead readStore(QIODevice& in, const QDateTime& now, int hours,
                        const ClipStoreLimits& limits) {
    const QByteArray head = in.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        in.skip(3);
        return readStoreLines(in, true, now, hours, limits);
    }
    const bool le = head.startsWith("\xFF\xFE"), be = head.startsWith("\xFE\xFF");
    if (!le && !be) return readStoreLines(in, false, now, hours, limits);
    // UTF-16, as an editor may leave it: read as the same text in UTF-8.
    in.skip(2);
    QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    QByteArray utf8 = QString(decoder(in.readAll())).toUtf8();
    QBuffer buffer(&utf8);
    buffer.open(QIODevice::ReadOnly);
    ClipStoreRead out = readStoreLines(buffer, false, now, hours, limits);
    if (decoder.hasError())
        addDamage(out.damage, QStringLiteral("it holds bytes that no text file holds"));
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

ClipStoreRead loadClipStore(const QString& path, const QDateTime& now, int hours,
                            const ClipStoreLimits& limits) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        ClipStoreRead out;
        out.status = IoStatus::failure(IoStatus::Code::ReadFailed,
                                       path + QStringLiteral(": ") + file.errorString());
        return out;
    }
    ClipStoreRead out = readStore(file, now, hours, limits);
    if (!out.status.ok())
        out.status =
            IoStatus::failure(out.status.code(), path + QStringLiteral(": ") + out.status.detail());
    return out;
}

std::vector<TMyClipItem> readClipStore(const QString& path, const QDateTime& now, int hours) {
    return loadClipStore(path, now, hours).clips;
}

ClipStoreRead parseClipStoreText(const QString& text, const QDateTime& now, int hours,
                                 const ClipStoreLimits& limits) {
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readStoreLines(buffer, false, now, hours, limits);
}

std::vector<TMyClipItem> parseClipStore(const QString& text, const QDateTime& now, int hours) {
    return parseClipStoreText(text, now, hours).clips;
}

} // namespace lorvanta
