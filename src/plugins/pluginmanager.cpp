/*
 * Loads the script plugins of one folder and decides which of them may run, keyed by each script's
 * exact file name. Reload() runs the hook, clears all state, loads the scripts with their per-Id
 * settings from plugins.ini, then reads the [Approved] lines into the approved, changed and digest
 * sets. Approve() changes one approval in memory and rewrites the [Approved] section through
 * writeApproval(). approvedToRun() hashes the file again just before a process starts. IconFile()
 * resolves a plugin's icon path.
 */
#include "pluginmanager.h"

#include "core/ini/myinifiles.h"
#include "manifest/manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lorvanta {

namespace {

// Keeps a lone "/" as it is: "/" stays "/", while "C:/plugins//" becomes "C:/plugins".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// File names are compared exactly: on a file system that tells "FOO.py"
// from "foo.py" they are two scripts, and neither inherits the other's
// approval.
QString nameKey(const TScriptPlugin* p) {
    return p->scriptName();
}

const QString kApproved = QStringLiteral("Approved");

// The [Approved] lines as (file name, value) pairs, names exactly as stored.
// The ini layer matches keys without case, so approvals are read from the
// lines themselves; a name given twice counts once, the first time.
QList<QPair<QString, QString>> approvalLines(const TMemIniFile& ini) {
    QList<QPair<QString, QString>> out;
    QSet<QString> seen;
    for (const QString& line : ini.ReadSectionValues(kApproved)) {
        // A line without "=" is skipped; the key is not trimmed, so it must equal the script's
        // file name exactly to match.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq);
        if (key.isEmpty() || seen.contains(key)) continue;
        seen.insert(key);
        out.append({key, line.mid(eq + 1)});
    }
    return out;
}

// Sets (or with an empty `value` removes) the approval of exactly `name`,
// leaving the approvals of names that differ only in case as they are.
void writeApproval(const QString& file, const QString& name, const QString& value) {
    TMemIniFile ini = TMemIniFile::Create(file);
    QStringList lines = ini.ReadSectionValues(kApproved);
    bool placed = false;
    // Replaces the first line for `name` and removes any further ones; with an empty value every
    // line for `name` goes. Example: lines "a.py=x", "A.py=y", "a.py=z" with name "a.py" and value
    // "d" become "a.py=d", "A.py=y".
    for (qsizetype i = 0; i < lines.size();) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0 || lines[i].left(eq) != name) {
            ++i;
        } else if (!placed && !value.isEmpty()) {
            lines[i] = name + u'=' + value;
            placed = true;
            ++i;
        } else {
            lines.removeAt(i);
        }
    }
    // No line had this name, so the approval goes at the end of the section.
    if (!placed && !value.isEmpty()) lines.append(name + u'=' + value);
    // Later sections of the same name were never read; the first one is
    // written back as a whole, so that no key of another case is touched.
    while (ini.SectionExists(kApproved))
        ini.EraseSection(kApproved);
    // Every [Approved] section has been erased, so the rebuilt section goes after all the others,
    // with CRLF line ends.
    QString text = ini.text() + u'[' + kApproved + QStringLiteral("]\r\n");
    for (const QString& line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    (void)TMemIniFile::FromText(text, file).UpdateFile();
}

// Only the length is tested. A non-empty stored value of any other length still approves, but it
// is never checked against the file's content.
bool isDigest(const QString& value) {
    return value.size() == 64;
}

} // namespace

// Any open or read failure gives an empty string, which callers treat as "cannot hash".
QString FileSha256(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Both the hash's own result and the file's error state are checked, so a read that stops
    // partway does not produce a digest.
    if (!hash.addData(&f) || f.error() != QFileDevice::NoError) return {};
    return QString::fromLatin1(hash.result().toHex());
}

TScriptPluginManager::TScriptPluginManager(const QString& pluginFolder, const QString& dataFolder)
    : pluginFolder_(withoutTrailingSlash(pluginFolder)),
      dataFolder_(withoutTrailingSlash(dataFolder)) {}

TScriptPluginManager::~TScriptPluginManager() = default;

// The Id is appended as it stands; the folder may not exist.
QString TScriptPluginManager::pluginDataFolder(const TScriptPlugin& p) const {
    return pluginFolder_ + QStringLiteral("/data/") + p.Id;
}

// The hook runs before anything is cleared, so it still sees the old plugin objects. The
// generation is bumped even when the folder is missing, and that case leaves zero plugins.
void TScriptPluginManager::Reload() {
    if (beforeReload_) beforeReload_();
    ++generation_;
    plugins_.clear();
    approved_.clear();
    changed_.clear();
    digests_.clear();
    reapprove_ = false;
    if (!QFileInfo(pluginFolder_).isDir()) return;

    std::optional<TMemIniFile> ini;
    const QFileInfo iniInfo(approvalFile());
    // An unreadable or missing plugins.ini means manifest settings only and no approvals, so no
    // plugin is enabled.
    if (iniInfo.isFile() && iniInfo.isReadable()) ini = TMemIniFile::Create(approvalFile());
    // Scripts load before approvals because readApprovals() looks them up to hash their files.
    loadScripts(ini ? &*ini : nullptr);
    if (ini) readApprovals(*ini);
}

// Files are taken in name order, hidden and system files included. The first script with a given
// Id wins; FindById() compares Ids without ASCII case, so "Calc" and "calc" clash.
void TScriptPluginManager::loadScripts(const TMemIniFile* ini) {
    const QDir dir(pluginFolder_);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (InterpreterForFile(entry.fileName()) == TScriptInterpreter::None) continue;
        std::optional<TScriptPlugin> p = ReadScriptPlugin(entry.absoluteFilePath());
        if (!p || FindById(p->Id)) continue;
        if (ini) {
            for (const QString& line : ini->ReadSectionValues(p->Id)) {
                const qsizetype eq = line.indexOf(u'=');
                // Key and value are trimmed; a line without "=" sets the key to an empty value.
                const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
                if (!key.isEmpty())
                    p->setSetting(key, eq < 0 ? QString() : line.mid(eq + 1).trimmed());
            }
        }
        plugins_.push_back(std::make_unique<TScriptPlugin>(std::move(*p)));
    }
}

void TScriptPluginManager::readApprovals(const TMemIniFile& ini) {
    reapprove_ =
        ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("ReapproveOnChange"), false);
    for (const auto& line : approvalLines(ini)) {
        const QString& key = line.first;
        // Trimmed and lower-cased so that it compares with FileSha256()'s lower-case hex.
        const QString value = line.second.trimmed().toLower();
        if (value.isEmpty()) continue;
        digests_.insert(key, value);
        // With ReapproveOnChange on, a loaded script whose content hash differs from its stored
        // digest goes to "changed" instead of "approved". An unreadable file hashes to empty, so
        // it counts as changed too.
        if (reapprove_ && isDigest(value)) {
            const auto it = std::find_if(plugins_.begin(), plugins_.end(),
                                         [&](const auto& p) { return nameKey(p.get()) == key; });
            if (it != plugins_.end() && FileSha256((*it)->FileName) != value) {
                changed_.insert(key);
                continue;
            }
        }
        approved_.insert(key);
    }
}

// The first plugin in load order that has the keyword is returned.
TScriptPlugin* TScriptPluginManager::FindByKeyword(const QString& keyword) const {
    for (const auto& p : plugins_)
        if (p->HasKeyword(keyword)) return p.get();
    return nullptr;
}

TScriptPlugin* TScriptPluginManager::FindById(const QString& id) const {
    for (const auto& p : plugins_) {
        if (AsciiEqualsNoCase(p->Id, id)) return p.get();
    }
    return nullptr;
}

bool TScriptPluginManager::IsApproved(const TScriptPlugin* p) const {
    return p && approved_.contains(nameKey(p));
}

bool TScriptPluginManager::WasChanged(const TScriptPlugin* p) const {
    return p && changed_.contains(nameKey(p));
}

// The changed mark is cleared on every call, even when disabling. Enabling an already approved
// plugin neither rehashes nor writes; that case and any no-op return true.
bool TScriptPluginManager::Approve(const TScriptPlugin* p, bool approved) {
    if (!p) return false;
    const QString key = nameKey(p);
    changed_.remove(key);
    if (approved && !approved_.contains(key)) {
        const QString digest = FileSha256(p->FileName);
        // An unreadable file stays disabled, though its changed mark is already gone.
        if (digest.isEmpty()) return false;
        approved_.insert(key);
        digests_.insert(key, digest);
        writeApproval(approvalFile(), key, digest);
    } else if (!approved && approved_.contains(key)) {
        approved_.remove(key);
        digests_.remove(key);
        writeApproval(approvalFile(), key, QString());
    }
    return true;
}

// Example: ReapproveOnChange is on, a 64-character digest is stored and the file was edited. The
// hash differs, so the plugin leaves the approved set for the changed set and false is returned.
// From then on IsApproved() is false, while plugins.ini keeps the old value.
bool TScriptPluginManager::approvedToRun(const TScriptPlugin* p) {
    if (!IsApproved(p)) return false;
    const QString key = nameKey(p);
    const QString stored = digests_.value(key);
    if (!reapprove_ || !isDigest(stored)) return true;
    if (FileSha256(p->FileName) == stored) return true;
    approved_.remove(key);
    changed_.insert(key);
    return false;
}

QString TScriptPluginManager::IconFile(const TScriptPlugin* p, const QString& icon) const {
    const QString name = icon.trimmed();
    if (!p || name.isEmpty()) return {};
    // A relative name is joined to the plugin's folder; the extension test is case-insensitive, so
    // "Logo.PNG" passes.
    const QString path = QFileInfo(name).isAbsolute() ? name : p->Folder + u'/' + name;
    const QString ext = QFileInfo(path).suffix().toLower();
    static const QStringList kinds = {QStringLiteral("ico"), QStringLiteral("png"),
                                      QStringLiteral("exe"), QStringLiteral("dll"),
                                      QStringLiteral("bmp")};
    if (!kinds.contains(ext) || !QFileInfo(path).isFile()) return {};
    return path;
}

} // namespace lorvanta
