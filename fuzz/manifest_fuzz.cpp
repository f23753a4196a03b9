// A script plugin's head as the plugin manager reads it at every reload:
// the bytes are the start of the script, whose comment lines carry the JSON
// manifest. Whatever the manifest says, a plugin read from it must have an id
// that names a folder inside the plugins folder, usable trigger keywords and
// a time limit within its bounds.

#include "fuzzsupport.h"
#include "plugins/manifest/manifest.h"

#include <QCoreApplication>

using namespace lorvanta;

namespace {

void checkPlugin(const TScriptPlugin& p) {
    if (!IsUsablePluginId(p.Id) || p.Id.contains(u'/') || p.Id != MakeFileNameSafe(p.Id))
        std::abort();
    for (const QString& keyword : p.TriggerKeywords)
        if (keyword.isEmpty() || keyword.contains(u' ') || keyword != keyword.trimmed())
            std::abort();
    for (const TScriptCommand& command : p.Commands)
        if (command.Command.isEmpty()) std::abort();
    if (p.Timeout < 500 || p.Timeout > 60000) std::abort();
    if (p.Name.isEmpty()) std::abort();
}

} // namespace

LORVANTA_FUZZ_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kManifestReadLimit) return 0;
    const QByteArray head = lorvanta::fuzz::bytes(data, size);
    const QString json = CutJsonObject(ManifestCommentText(head));
    if (!json.isEmpty() && (!json.startsWith(u'{') || !json.endsWith(u'}'))) std::abort();
    if (const std::optional<TScriptPlugin> p =
            ParseScriptManifest(head, QStringLiteral("/plugins/fuzz.py")))
        checkPlugin(*p);
    return 0;
}
