#include "textcodec.h"

#include <QStringDecoder>
#include <algorithm>

namespace lorvanta {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves
// undefined, which are then taken as the C1 control of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of the valid UTF-8 sequence at p (1..4), or 0 when the byte there
// does not start one. Overlong forms, surrogates and values past U+10FFFF are
// rejected, as a strict decoder must.
int validSequenceLength(const unsigned char* p, qsizetype left, char32_t& cp) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < len) return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The start of a multi-byte sequence that the end of the data cut short.
bool cutSequenceAtEnd(const unsigned char* p, qsizetype left) {
    const unsigned char b = p[0];
    const int need = b >= 0xF0 && b <= 0xF4   ? 4
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xC2 && b <= 0xDF ? 2
                                              : 0;
    if (need == 0 || left >= need) return false;
    for (qsizetype i = 1; i < left; ++i)
        if ((p[i] & 0xC0) != 0x80) return false;
    return true;
}

// `invalid`, when given, learns whether a byte other than a sequence cut off
// by the end of the data was no UTF-8.
QString decodeUtf8Lenient(const char* data, qsizetype size, bool* invalid = nullptr) {
    // Nearly every file is valid UTF-8: Qt's decoder handles that fast, and
    // only a file with an invalid byte takes the byte-by-byte path.
    // A byte order mark here is text (the file's own was taken off before).
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom);
    QString fast = strict(QByteArrayView(data, size));
    if (!strict.hasError()) return fast;

    QString out;
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII are the common case: copy them without the checks.
        if (p[i] < 0x80) {
            out.append(QChar(char16_t(p[i])));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = validSequenceLength(p + i, size - i, cp);
        if (len == 0) {
            // The bytes of a cut sequence are read alike but are no sign of
            // a file that is not UTF-8.
            if (invalid && !cutSequenceAtEnd(p + i, size - i)) *invalid = true;
            const qsizetype last = cutSequenceAtEnd(p + i, size - i) ? size : i + 1;
            for (; i < last; ++i)
                out.append(windows1252Char(p[i]));
        } else {
            if (cp >= 0x10000) {
                out.append(QChar::highSurrogate(cp));
                out.append(QChar::lowSurrogate(cp));
            } else {
                out.append(QChar(char16_t(cp)));
            }
            i += len;
        }
    }
    return out;
}

// UTF-16 and UTF-32 files may hold a lone surrogate, which no UTF-8 file can
// store: it becomes U+FFFD at once, so the text reads the same after a save.
QString decodeWide(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder dec(encoding, QStringConverter::Flag::Stateless |
                                     QStringConverter::Flag::ConvertInitialBom);
    QString text = dec(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QChar windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}

namespace {

// Every four bytes a code point of the given byte order, and few of them with
// a zero lowest byte (a NUL, or a character such as U+0100): random data or a
// run of zeros never passes, ASCII text in UTF-32 always does.
bool looksLikeUtf32(const unsigned char* p, qsizetype n, bool little) {
    // One character alone is as likely three zeros of damage.
    if (n < 8 || n % 4 != 0) return false;
    const qsizetype quads = n / 4;
    qsizetype lowZeros = 0;
    for (qsizetype i = 0; i < n; i += 4) {
        const unsigned char top = little ? p[i + 3] : p[i];
        const unsigned char plane = little ? p[i + 2] : p[i + 1];
        if (top != 0 || plane > 0x10) return false;
        if ((little ? p[i] : p[i + 3]) == 0) ++lowZeros;
    }
    return lowZeros * 16 <= quads;
}

} // namespace

TextEncoding detectTextEncoding(const QByteArray& bytes, int* bomLength) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    const auto found = [&](TextEncoding e, int bom) {
        if (bomLength) *bomLength = bom;
        return e;
    };
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return found(TextEncoding::Utf8, 3);
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
        return found(TextEncoding::Utf32LE, 4);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
        return found(TextEncoding::Utf32BE, 4);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return found(TextEncoding::Utf16LE, 2);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return found(TextEncoding::Utf16BE, 2);
    if (bomLength) *bomLength = 0;

    // Without a mark only the zero bytes tell. Text in UTF-8 has none; in
    // UTF-16 every ASCII character has one, always in the same half of its
    // pair. Zeros left by damage (a zeroed block, random bytes) fall on both
    // halves alike, so they never pass for UTF-16.
    if (!bytes.contains('\0')) return TextEncoding::Utf8;
    if (looksLikeUtf32(p, n, true)) return TextEncoding::Utf32LE;
    if (looksLikeUtf32(p, n, false)) return TextEncoding::Utf32BE;
    const qsizetype pairs = n / 2;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        evenZeros += p[i] == 0;
        oddZeros += p[i + 1] == 0;
    }
    const qsizetype most = std::max(evenZeros, oddZeros);
    const qsizetype fewest = std::min(evenZeros, oddZeros);
    // A stray zero in a few bytes of UTF-8 is no pattern, nor is a byte
    // without its pair.
    if (n % 2 == 0 && pairs > 0 && most >= std::min<qsizetype>(4, pairs) && most * 8 >= pairs &&
        fewest * 16 <= most)
        return oddZeros > evenZeros ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
    return TextEncoding::Utf8;
}

namespace {

int unitSize(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return 1;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 2;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        return 4;
    }
    return 1;
}

QString decodeAs(TextEncoding encoding, QByteArrayView rest, bool* invalidUtf8 = nullptr) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return decodeUtf8Lenient(rest.data(), rest.size(), invalidUtf8);
    case TextEncoding::Utf16LE:
        return decodeWide(QStringConverter::Utf16LE, rest);
    case TextEncoding::Utf16BE:
        return decodeWide(QStringConverter::Utf16BE, rest);
    case TextEncoding::Utf32LE:
        return decodeWide(QStringConverter::Utf32LE, rest);
    case TextEncoding::Utf32BE:
        return decodeWide(QStringConverter::Utf32BE, rest);
    }
    return {};
}

} // namespace

QString decodeText(const QByteArray& bytes) {
    int bom = 0;
    const TextEncoding encoding = detectTextEncoding(bytes, &bom);
    return decodeAs(encoding, QByteArrayView(bytes).sliced(bom));
}

QString textDamage(QStringView text) {
    qsizetype nuls = 0, controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            ++nuls;
        else if (u < 0x20)
            // Tab, line ends, form feed, end-of-file mark, ESC of coloured logs.
            controls += !(u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D ||
                          u == 0x1A || u == 0x1B);
        else if (u >= 0x7F && u <= 0x9F)
            ++controls;
    }
    if (nuls > 0)
        return QStringLiteral("it holds %1 NUL characters, which no text file has").arg(nuls);
    if (controls * 32 > text.size())
        return QStringLiteral("it holds binary data (%1 control characters in %2)")
            .arg(controls)
            .arg(text.size());
    return {};
}

DecodedText readText(const QByteArray& bytes) {
    DecodedText out;
    int bom = 0;
    out.encoding = detectTextEncoding(bytes, &bom);
    out.byteOrderMark = bom > 0;
    // A sequence cut off by the end of the file is a cut, which the readers
    // judge on their own; any other invalid byte is no UTF-8.
    out.text = decodeAs(out.encoding, QByteArrayView(bytes).sliced(bom), &out.invalidUtf8);
    out.damage = textDamage(out.text);
    if (out.damage.isEmpty() && (bytes.size() - bom) % unitSize(out.encoding) != 0)
        out.damage = QStringLiteral("it ends in the middle of a character");
    return out;
}

QByteArray encodeUtf8WithBom(const QString& text) {
    QByteArray out("\xEF\xBB\xBF");
    out.append(text.toUtf8());
    return out;
}

} // namespace lorvanta
