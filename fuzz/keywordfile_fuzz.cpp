// Keyword files (".exc"): imported as the keyword import reads them, exported
// as the export writes them, and imported again; the keywords must be the same.

#include "core/ini/myinifiles.h"
#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"
#include "fuzzsupport.h"
#include "wordfields.h"

#include <QFile>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 64 * 1024;
using WordList = std::vector<std::unique_ptr<TExeWord>>;

// Every stored field of every record, one record a line.
QString canonical(const WordList& list) {
    QString out;
    for (const auto& w : list) {
        out += storedFields(*w);
    }
    return out;
}

WordList importFile(const QString& path) {
    TMemIniFile ini = TMemIniFile::Create(path);
    WordList list;
    ReadWords(ini, list, true);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QString in = scratchFolder() + QStringLiteral("/in.exc");
    const QString out = scratchFolder() + QStringLiteral("/out.exc");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(bytes(data, size));
    }
    const WordList first = importFile(in);

    std::vector<const TExeWord*> view;
    for (const auto& w : first)
        view.push_back(w.get());
    TMemIniFile exported = TMemIniFile::CreateFast(out);
    WriteWords(exported, view, true, true, true, true);
    if (!exported.UpdateFile().ok()) std::abort();

    expectSame("keyword file import, export, import", canonical(first), canonical(importFile(out)));
    return 0;
}
