// The notes backup's readers: the bytes are a "last-backup.sig" file (which
// must give a signature of 32 lowercase hex digits or none, and read back the
// same when written as the program writes it), and the same bytes as an
// archive the backup checks after writing it: whatever the entries read,
// written again and checked they must read back the same.

#include "fuzzsupport.h"
#include "notes/backup/backupsignature.h"
#include "notes/backup/zipwriter.h"

#include <cstdlib>

using namespace lorvanta;
using lorvanta::fuzz::expectSame;

namespace {

void checkSignature(const QByteArray& bytes) {
    const std::optional<QString> sig = parseSignatureFile(bytes);
    if (!sig) return;
    if (sig->size() != 32) std::abort();
    for (const QChar c : *sig)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) std::abort();
    const std::optional<QString> again = parseSignatureFile(sig->toUtf8());
    if (!again) std::abort();
    expectSame("signature", *sig, *again);
}

void checkArchive(const QByteArray& bytes) {
    const QString folder = fuzz::scratchFolder();
    const QString path = folder + QStringLiteral("/notes.zip");
    fuzz::writeFile(path, bytes);
    const int count = checkZipArchive(path);
    const std::vector<ZipEntry> entries = readZipArchive(path);
    if (count < 0) return;
    if (entries.size() != size_t(count)) std::abort();
    // Names libzip refuses to add (duplicates, empty) leave no archive.
    const QString copy = folder + QStringLiteral("/copy.zip");
    if (!writeZipArchive(copy, entries).isEmpty()) return;
    const std::vector<ZipEntry> back = readZipArchive(copy);
    if (back.size() != entries.size()) std::abort();
    for (size_t i = 0; i < back.size(); ++i) {
        expectSame("entry name", entries[i].name, back[i].name);
        if (back[i].data != entries[i].data) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    checkSignature(bytes);
    checkArchive(bytes);
    return 0;
}
