#pragma once

// What every fuzz target shares: turning the fuzzer's bytes into the texts
// and files the parsers read, and failing loudly when a round trip breaks.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace lorvanta::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes read as UTF-8 (invalid sequences become U+FFFD, as from a file).
inline QString text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Control characters and NULs shown as \uXXXX, so a report is not cut at
// the first NUL and shows where the two texts part.
inline QByteArray visible(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\n')
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out.toUtf8();
}

// A round trip that did not give back what was written: the fuzzer keeps
// the input that shows it.
[[noreturn]] inline void roundTripFailed(const char* what, const QString& first,
                                         const QString& second) {
    std::fprintf(stderr, "round trip broken: %s\nfirst:  %s\nsecond: %s\n", what,
                 visible(first).constData(), visible(second).constData());
    std::abort();
}

inline void expectSame(const char* what, const QString& first, const QString& second) {
    if (first != second) roundTripFailed(what, first, second);
}

// One temporary folder for the whole run: parsers that read files get their
// input written there.
inline const QString& scratchFolder() {
    static QTemporaryDir dir;
    // path() returns a new string each call: keep one to hand out.
    static const QString path = dir.path();
    return path;
}

// Puts the fuzzer's bytes where a reader of files will find them.
inline void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(data);
}

} // namespace lorvanta::fuzz

// For targets whose readers need a Qt application (file engines, the MIME
// and text codecs' plugins): made once, before the first input.
#define LORVANTA_FUZZ_QT_APPLICATION()                                                             \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                 \
        static QCoreApplication app(*argc, *argv);                                                 \
        return 0;                                                                                  \
    }
