#include "pluginmanager.h"

#include "core/ini/myinifiles.h"
#include "manifest/manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lorvanta {

namespace {

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString nameKey(const TScriptPlugin* p) {
    return p->scriptName().toLower();
}

bool isDigest(const QString& value) {
    return value.size() == 64;
}

} // namespace

QString FileSha256(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f) || f.error() != QFileDevice::NoError) return {};
    return QString::fromLatin1(hash.result().toHex());
}

TScriptPluginManager::TScriptPluginManager(const QString& pluginFolder, const QString& dataFolder)
    : pluginFolder_(withoutTrailingSlash(pluginFolder)),
      dataFolder_(withoutTrailingSlash(dataFolder)) {}

TScriptPluginManager::~TScriptPluginManager() = default;

QString TScriptPluginManager::pluginDataFolder(const TScriptPlugin& p) const {
    return pluginFolder_ + QStringLiteral("/data/") + p.Id;
}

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
    if (iniInfo.isFile() && iniInfo.isReadable()) ini = TMemIniFile::Create(approvalFile());
    loadScripts(ini ? &*ini : nullptr);
    if (ini) readApprovals(*ini);
}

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
    for (const QString& key : ini.ReadSection(QStringLiteral("Approved"))) {
        if (key.isEmpty()) continue;
        const QString value =
            ini.ReadString(QStringLiteral("Approved"), key, QString()).trimmed().toLower();
        if (value.isEmpty()) continue;
        const QString lower = key.toLower();
        digests_.insert(lower, value);
        if (reapprove_ && isDigest(value)) {
            const auto it = std::find_if(plugins_.begin(), plugins_.end(),
                                         [&](const auto& p) { return nameKey(p.get()) == lower; });
            if (it != plugins_.end() && FileSha256((*it)->FileName) != value) {
                changed_.insert(lower);
                continue;
            }
        }
        approved_.insert(lower);
    }
}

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

bool TScriptPluginManager::Approve(const TScriptPlugin* p, bool approved) {
    if (!p) return false;
    const QString key = nameKey(p);
    changed_.remove(key);
    if (approved && !approved_.contains(key)) {
        const QString digest = FileSha256(p->FileName);
        if (digest.isEmpty()) return false;
        approved_.insert(key);
        digests_.insert(key, digest);
        TMemIniFile ini = TMemIniFile::Create(approvalFile());
        ini.WriteString(QStringLiteral("Approved"), p->scriptName(), digest);
        (void)ini.UpdateFile();
    } else if (!approved && approved_.contains(key)) {
        approved_.remove(key);
        digests_.remove(key);
        TMemIniFile ini = TMemIniFile::Create(approvalFile());
        ini.DeleteKey(QStringLiteral("Approved"), p->scriptName());
        (void)ini.UpdateFile();
    }
    return true;
}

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
    const QString path = QFileInfo(name).isAbsolute() ? name : p->Folder + u'/' + name;
    const QString ext = QFileInfo(path).suffix().toLower();
    static const QStringList kinds = {QStringLiteral("ico"), QStringLiteral("png"),
                                      QStringLiteral("exe"), QStringLiteral("dll"),
                                      QStringLiteral("bmp")};
    if (!kinds.contains(ext) || !QFileInfo(path).isFile()) return {};
    return path;
}

} // namespace lorvanta
