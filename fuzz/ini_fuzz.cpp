// The ini layer as every data file reaches it: bytes on disk, decoded by
// their byte order mark or zero bytes (else as UTF-8 with Windows-1252 for
// stray bytes), judged, read into sections and keys, saved, and read again.

#include "core/ini/myinifiles.h"
#include "core/ini/textcodec.h"
#include "fuzzsupport.h"

#include <QFile>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 64 * 1024;

// Every lookup a reader makes, so that the hashed and scanned paths both run.
void readEverything(const TMemIniFile& ini) {
    for (const QString& section : ini.ReadSections()) {
        ini.ReadSectionValues(section);
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, {});
            ini.ReadInteger(section, key, 0);
            ini.ReadFloat(section, key, 0);
            ini.ValueExists(section, key.toUpper());
        }
    }
}

// What a value with line breaks becomes once stored and read back: every
// break a CR LF.
QString withCrLf(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(u'\r', u'\n');
    value.replace(u'\n', QStringLiteral("\r\n"));
    return value;
}

void checkMultiLineMarking(const QString& value) {
    expectSame("{BR} marking", withCrLf(value), DecodeMultiLineValue(EncodeMultiLineValue(value)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QByteArray raw = bytes(data, size);

    // The codec: what it decoded, written as the program writes files, decodes the same.
    const QString decoded = decodeText(raw);
    expectSame("decodeText(encodeUtf8WithBom(t))", decoded, decodeText(encodeUtf8WithBom(decoded)));
    checkMultiLineMarking(decoded);

    const QString in = scratchFolder() + QStringLiteral("/in.ini");
    const QString out = scratchFolder() + QStringLiteral("/out.ini");
    lorvanta::fuzz::writeFile(in, raw);
    TMemIniFile first = TMemIniFile::Create(in);
    readEverything(first);
    first.Rename(out, false);
    if (!first.UpdateFile().ok()) std::abort();

    const TMemIniFile second = TMemIniFile::Create(out);
    expectSame("ini load, save, load", first.text(), second.text());
    // What the program saved is never judged damaged for its bytes or cut
    // short (only lines without "=" it was given may outnumber the others,
    // and a file without sections, which lorvanta.ini never is, is cut).
    QFile written(out);
    if (!written.open(QIODevice::ReadOnly)) std::abort();
    const QString damage = iniFileDamage(readText(written.readAll()), QStringLiteral("Setup"));
    if (!damage.isEmpty() && !damage.contains(QStringLiteral("neither sections nor settings")) &&
        !first.ReadSections().isEmpty())
        std::abort();
    // The judging reader agrees with the judgement and reads a sound file as Create does.
    IniFileCheck check;
    const TMemIniFile checked = TMemIniFile::CreateChecked(in, check, QStringLiteral("Setup"));
    const QString inDamage = iniFileDamage(readText(raw), QStringLiteral("Setup"));
    if (inDamage.isEmpty() != (check.state == IniFileCheck::State::Sound)) std::abort();
    expectSame("checked load", inDamage.isEmpty() ? first.text() : QString(), checked.text());
    expectSame("ini sections", first.ReadSections().join(u'\n'), second.ReadSections().join(u'\n'));
    return 0;
}
