/*
 * Makes damaged variants of a file's bytes from a seeded generator and judges what the program
 * made of them. damage retries damageOnce until the bytes differ, with Mixed chaining two or three
 * byte-level kinds. holdsAllOf walks the saved text against the raw damaged bytes, falling back to
 * a reverse Windows-1252 table where bytes are not UTF-8.
 */
#include "damage.h"

#include "core/ini/textcodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace lorvanta::crashtrial {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QByteArray withoutBom(const QByteArray& bytes) {
    return bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes;
}

// Both bounds are inclusive: pick(rng, 1, 4) gives 1, 2, 3 or 4.
qsizetype pick(std::mt19937_64& rng, qsizetype low, qsizetype high) {
    return std::uniform_int_distribution<qsizetype>(low, high)(rng);
}

QByteArray randomBytes(std::mt19937_64& rng, qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = char(pick(rng, 0, 255));
    return out;
}

QByteArray damageOnce(DamageKind kind, const QByteArray& original, std::mt19937_64& rng) {
    QByteArray b = original;
    const qsizetype size = b.size();
    switch (kind) {
    case DamageKind::Flip:
        // XOR with 1 to 255 always changes the chosen byte; an empty file stays as it is.
        for (qsizetype n = pick(rng, 1, 4); n > 0 && size > 0; --n)
            b[pick(rng, 0, size - 1)] ^= char(pick(rng, 1, 255));
        return b;
    case DamageKind::Cut:
        // Keeps 1 to size-1 bytes, so the result is always shorter; smaller files become empty.
        return size < 2 ? QByteArray() : b.left(pick(rng, 1, size - 1));
    case DamageKind::Append:
        return b + randomBytes(rng, pick(rng, 1, 512));
    case DamageKind::Nuls:
        for (qsizetype n = pick(rng, 1, 3); n > 0; --n)
            b.insert(pick(rng, 0, b.size()), QByteArray(pick(rng, 1, 64), '\0'));
        return b;
    case DamageKind::Zeros: {
        if (size == 0) return QByteArray(1, '\0');
        // Now and then the whole file, as a power cut leaves it on some
        // file systems; else one run.
        if (pick(rng, 0, 3) == 0) return QByteArray(size, '\0');
        // With size 10, len is 1 to 10 and at is 0 to 10 - len, so the run stays inside the file.
        const qsizetype len = pick(rng, 1, qMin<qsizetype>(size, 4096));
        const qsizetype at = pick(rng, 0, size - len);
        b.replace(at, len, QByteArray(len, '\0'));
        return b;
    }
    case DamageKind::Utf16LE:
    case DamageKind::Utf16BE: {
        QStringEncoder encode(kind == DamageKind::Utf16LE ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return encode(QString::fromUtf8(withoutBom(original)));
    }
    case DamageKind::Random:
        return randomBytes(rng, pick(rng, 1, 65536));
    case DamageKind::Mixed: {
        static constexpr DamageKind parts[] = {DamageKind::Flip, DamageKind::Cut,
                                               DamageKind::Append, DamageKind::Nuls,
                                               DamageKind::Zeros};
        // Each step damages the previous step's output; only the first five kinds are drawn.
        for (qsizetype n = pick(rng, 2, 3); n > 0; --n)
            b = damageOnce(parts[pick(rng, 0, 4)], b, rng);
        return b;
    }
    }
    return b;
}

// The byte Windows-1252 reads as `c`, or -1.
int windows1252Byte(char16_t c) {
    // Built once, mapping each character of bytes 0x80 to 0xFF back to its byte; ASCII is matched
    // through UTF-8 instead.
    static const QHash<char16_t, int> bytes = [] {
        QHash<char16_t, int> map;
        for (int b = 0x80; b <= 0xFF; ++b)
            map.insert(windows1252Char(uchar(b)).unicode(), b);
        return map;
    }();
    return bytes.value(c, -1);
}

// The length of the line break at `at` (CR LF, CR or LF), 0 when none.
qsizetype lineBreakAt(const QByteArray& b, qsizetype at) {
    if (at >= b.size()) return 0;
    if (b[at] == '\r') return at + 1 < b.size() && b[at + 1] == '\n' ? 2 : 1;
    return b[at] == '\n' ? 1 : 0;
}

} // namespace

DamageKind damageKind(int index) {
    // Case numbers cycle the kinds: 0 and 9 are Flip, 10 is Cut.
    return DamageKind(index % kDamageKinds);
}

const char* damageName(DamageKind kind) {
    switch (kind) {
    case DamageKind::Flip:
        return "flip";
    case DamageKind::Cut:
        return "cut";
    case DamageKind::Append:
        return "append";
    case DamageKind::Nuls:
        return "nuls";
    case DamageKind::Zeros:
        return "zeros";
    case DamageKind::Utf16LE:
        return "utf16le";
    case DamageKind::Utf16BE:
        return "utf16be";
    case DamageKind::Random:
        return "random";
    case DamageKind::Mixed:
        return "mixed";
    }
    return "?";
}

QByteArray damage(DamageKind kind, const QByteArray& original, std::mt19937_64& rng) {
    // damageOnce may give the original back, as Zeros over NULs or Flip on an empty file; after 16
    // such tries a NUL is appended.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray damaged = damageOnce(kind, original, rng);
        if (damaged != original) return damaged;
    }
    return original + '\0';
}

bool wellFormedText(const QByteArray& bytes) {
    const QByteArray body = withoutBom(bytes);
    if (body.isEmpty() || !body.endsWith('\n')) return false;
    QStringDecoder strict(QStringConverter::Utf8);
    const QString text = strict(body);
    if (strict.hasError()) return false;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c.unicode() == 0x7F)
            return false;
    return true;
}

bool holdsAllOf(const QByteArray& saved, const QByteArray& damaged) {
    QStringDecoder strict(QStringConverter::Utf8);
    const QString text = strict(withoutBom(saved));
    // A saved file that is not valid UTF-8 counts only if byte-identical.
    if (strict.hasError()) return saved == damaged;
    const QByteArray d = withoutBom(damaged);
    qsizetype j = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c == 0) return false;
        // Each side may use its own break form: saved "a\r\nb" against damaged "a\nb" advances i
        // by 2 and j by 1.
        if (c == u'\r' || c == u'\n') {
            i += c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
            const qsizetype brk = lineBreakAt(d, j);
            // A final line break the damaged file lacked.
            if (brk == 0) return j == d.size() && i == text.size();
            j += brk;
            continue;
        }
        // A surrogate pair is one character, four bytes in UTF-8.
        const qsizetype units = QChar::isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
        const QByteArray utf8 = text.mid(i, units).toUtf8();
        // First the character's own UTF-8 bytes; failing that, one damaged byte that Windows-1252
        // reads as this character.
        if (d.mid(j, utf8.size()) == utf8) {
            j += utf8.size();
        } else if (const int b = windows1252Byte(c);
                   units == 1 && b >= 0 && j < d.size() && uchar(d[j]) == b) {
            ++j;
        } else {
            return false;
        }
        i += units;
    }
    // A final line break the program did not keep.
    return j == d.size() || j + lineBreakAt(d, j) == d.size();
}

} // namespace lorvanta::crashtrial
