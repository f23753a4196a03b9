/*
 * Helpers for one script plugin: case-blind matching of trigger keywords and settings, the
 * interpreter a file suffix implies, and the cleaning and checking of plugin ids before they name
 * folders. The TScriptPlugin lookups are linear scans of the plugin's own lists, and no function
 * keeps state.
 */
#include "scriptplugin.h"

#include <QFileInfo>

namespace lorvanta {

// Only A to Z are folded, by adding 32 to reach a to z. "Foo" equals "fOO", but "É" and "é"
// differ, and strings of different lengths never match.
bool AsciiEqualsNoCase(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool TScriptPlugin::HasKeyword(const QString& keyword) const {
    for (const QString& k : TriggerKeywords)
        if (AsciiEqualsNoCase(k, keyword)) return true;
    return false;
}

QString TScriptPlugin::scriptName() const {
    return QFileInfo(FileName).fileName();
}

void TScriptPlugin::setSetting(const QString& key, const QString& value) {
    for (TScriptSetting& s : Settings) {
        // Unlike the keyword match, this comparison folds case by Qt's full rules. The first match
        // wins and keeps its original spelling of the key.
        if (s.first.compare(key, Qt::CaseInsensitive) == 0) {
            s.second = value;
            return;
        }
    }
    Settings.append({key, value});
}

QString TScriptPlugin::setting(const QString& key, const QString& def) const {
    for (const TScriptSetting& s : Settings)
        if (s.first.compare(key, Qt::CaseInsensitive) == 0) return s.second;
    return def;
}

TScriptInterpreter InterpreterForFile(const QString& fileName) {
    // suffix() is the text after the last dot, lowered here, so "tool.backup.PY" gives Python and
    // a name without a dot gives None.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"py" || ext == u"pyw") return TScriptInterpreter::Python;
    if (ext == u"js" || ext == u"mjs" || ext == u"cjs") return TScriptInterpreter::Node;
    if (ext == u"ps1") return TScriptInterpreter::PowerShell;
    if (ext == u"cmd" || ext == u"bat") return TScriptInterpreter::Cmd;
    if (ext == u"sh") return TScriptInterpreter::Bash;
    return TScriptInterpreter::None;
}

QString MakeFileNameSafe(const QString& id) {
    QString out = id;
    // Each character is replaced in place, one for one, so "a/b:c" becomes "a_b_c" and the length
    // never changes.
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'"' || u == u'*' || u == u'/' || u == u':' || u == u'<' || u == u'>' ||
            u == u'?' || u == u'\\' || u == u'|')
            c = u'_';
    }
    return out;
}

bool IsUsablePluginId(const QString& id) {
    // "." and ".." would make the data folder the data root or the plugins
    // folder itself; every separator is already gone.
    return !id.isEmpty() && id != u"." && id != u".." && !id.contains(u'/') && !id.contains(u'\\');
}

} // namespace lorvanta
