// The keyword import's reader: a file it accepts gives keywords that export
// and import again unchanged; a file it refuses gives no keyword and a
// message that names the file and a line the file has.

#include "core/ini/textcodec.h"
#include "fuzzsupport.h"
#include "keywords/keywordfile.h"
#include "wordfields.h"

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 64 * 1024;
using WordList = std::vector<std::unique_ptr<TExeWord>>;

// Every field an import keeps, one record a line.
QString canonical(const QString& description, const WordList& list, bool reversed) {
    QString out = description + u'\n';
    for (size_t i = 0; i < list.size(); ++i) {
        const TExeWord& w = *list[reversed ? list.size() - 1 - i : i];
        out += storedFields(w);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QString name = QStringLiteral("fuzz input.exc");
    const QByteArray input = bytes(data, size);
    const KeywordFileRead first = readKeywordBytes(input, name);
    if (!first.ok()) {
        const QString text = decodeText(input);
        if (!first.words.empty() || !first.status.detail().contains(name) || first.errorLine < 0 ||
            first.errorLine > text.count(u'\n') + 1)
            roundTripFailed("refused keyword file", text, first.status.detail());
        return 0;
    }

    std::vector<const TExeWord*> view;
    for (const auto& w : first.words)
        view.push_back(w.get());
    KeywordExportOptions options;
    options.description = first.description;
    const QString exported = keywordFileText(view, options);
    const KeywordFileRead second = readKeywordBytes(encodeUtf8WithBom(exported), name);
    if (!second.ok()) roundTripFailed("export refused on import", exported, second.status.detail());
    // Flattened sections read back last first.
    expectSame("keyword import, export, import", canonical(first.description, first.words, true),
               canonical(second.description, second.words, false));
    return 0;
}
