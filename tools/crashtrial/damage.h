#pragma once

#include <QByteArray>
#include <QString>
#include <random>

// Damage done to a saved file, as disks, crashes, sync tools and other
// programs do it, and the judgements the damaged-file trials make of what
// the program then did with it.

namespace lorvanta::crashtrial {

enum class DamageKind {
    Flip,    // 1 to 4 bytes changed at random places
    Cut,     // cut at a random place
    Append,  // random bytes appended
    Nuls,    // runs of NUL bytes inserted
    Zeros,   // a run of bytes overwritten with NULs (a block a crash lost)
    Utf16LE, // the text in UTF-16 little-endian, without byte order mark
    Utf16BE, // the same, big-endian
    Random,  // replaced by random bytes
    Mixed,   // two or three of flip, cut, append, nuls and zeros
};
inline constexpr int kDamageKinds = 9;

DamageKind damageKind(int index);
const char* damageName(DamageKind kind);

// The damaged bytes of `original` (the program's own file: UTF-8 with byte
// order mark). Never equal to `original`.
QByteArray damage(DamageKind kind, const QByteArray& original, std::mt19937_64& rng);

// Text an editor could have written: valid UTF-8 (after an optional byte
// order mark), no control characters but tab, CR and LF, ending with a line
// break. Such a change cannot be told from a user's edit.
bool wellFormedText(const QByteArray& bytes);

// Whether `saved` (a file the program wrote, UTF-8) holds every byte of
// `damaged` as text: each character is the damaged file's UTF-8 sequence
// or, where that held a byte no UTF-8 sequence starts, the Windows-1252
// character of the byte; line breaks may change form, a byte order mark
// and a final line break may be added or taken off. NUL characters never
// count as text: a file holding them was not read as a text file.
bool holdsAllOf(const QByteArray& saved, const QByteArray& damaged);

} // namespace lorvanta::crashtrial
