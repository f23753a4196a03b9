#pragma once

#include <QByteArray>
#include <QString>

namespace lorvanta {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// How a text file, program output or a web page is encoded. A UTF-8, UTF-16
// or UTF-32 byte order mark decides (`bomLength` gets its size). Without one,
// UTF-32 is recognised when every four bytes hold a valid code point with the
// zero bytes where a mostly-ASCII text has them, and UTF-16 when the zero
// bytes gather on one side of the byte pairs: at least one pair in eight
// (and four pairs, or all of a shorter text) has one there, and the other
// side holds at most one zero for every sixteen of them. Everything else is UTF-8 (with
// Windows-1252 for invalid bytes).
TextEncoding detectTextEncoding(const QByteArray& bytes, int* bomLength = nullptr);

// Decodes the way every reader of the program does: in the encoding
// detectTextEncoding finds; as UTF-8, any byte that is not part of a valid
// sequence is read as Windows-1252, so files from older or foreign editors
// still load instead of turning into replacement characters.
QString decodeText(const QByteArray& bytes);

// Why a decoded text cannot be the content of a text file, or an empty string
// when it can: a NUL character (a text file never holds one; zero-filled
// blocks are what a crash leaves), or control characters other than the
// blanks, ESC and the old end-of-file mark making up more than one character
// in 32 (binary data: about one byte in eight of random bytes is one).
QString textDamage(QStringView text);

// A file's bytes decoded and judged at once.
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    // UTF-8 only: some bytes were no valid UTF-8 and were read as Windows-1252.
    bool invalidUtf8 = false;
    QString damage; // textDamage of the text
};
DecodedText readText(const QByteArray& bytes);

// The form every file of the program is written in: UTF-8 with byte order mark.
QByteArray encodeUtf8WithBom(const QString& text);

// The character Windows-1252 gives a single byte.
QChar windows1252Char(unsigned char byte);

} // namespace lorvanta
