#pragma once

#include "scriptplugin.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace lorvanta {

// The script plugins of one plugins folder and whether each may run.
//
// Reload() reads every script in the folder (".py", ".pyw", ".js", ".mjs",
// ".cjs", ".ps1", ".cmd", ".bat", ".sh", any case) whose leading comments hold
// a manifest, then "plugins.ini" beside them: its [Approved] section maps a
// script's file name (compared exactly, with case: "FOO.py" never runs on
// the approval of "foo.py") to the SHA-256 of its content (enabled), its
// [Settings] ReapproveOnChange=1 voids an approval once the content differs,
// and a section named after a plugin's Id overrides that plugin's settings.
//
// A plugin is "not enabled yet", "enabled" or "changed" (enabled earlier, the
// content differs and ReapproveOnChange is on). approvedToRun() is the check
// to make right before a process starts: it hashes the file again, so a file
// edited after the reload needs approval again. Main thread only.
class TScriptPluginManager {
public:
    // Both folders are kept without trailing "/".
    TScriptPluginManager(const QString& pluginFolder, const QString& dataFolder);
    ~TScriptPluginManager();
    TScriptPluginManager(const TScriptPluginManager&) = delete;
    TScriptPluginManager& operator=(const TScriptPluginManager&) = delete;

    // Rescans the folder; every plugin object is replaced. `beforeReload`
    // runs first (the process runner abandons its running requests there).
    void Reload();
    void setBeforeReload(std::function<void()> f) { beforeReload_ = std::move(f); }
    // Counts reloads; a request started under an older generation is stale.
    int generation() const { return generation_; }

    const std::vector<std::unique_ptr<TScriptPlugin>>& plugins() const { return plugins_; }
    int count() const { return int(plugins_.size()); }
    const QString& PluginFolder() const { return pluginFolder_; }
    const QString& DataFolder() const { return dataFolder_; }
    QString approvalFile() const { return pluginFolder_ + QStringLiteral("/plugins.ini"); }
    // plugins folder + "/data/" + Id; announced to the plugin, never created here.
    QString pluginDataFolder(const TScriptPlugin& p) const;
    const QString& LorvantaVersion() const { return version_; }
    void setLorvantaVersion(const QString& v) { version_ = v; }
    bool reapproveOnChange() const { return reapprove_; }

    TScriptPlugin* FindByKeyword(const QString& keyword) const;
    TScriptPlugin* FindById(const QString& id) const;

    bool IsApproved(const TScriptPlugin* p) const;
    bool WasChanged(const TScriptPlugin* p) const;
    // Enables (storing the current digest in plugins.ini) or disables P.
    // False when enabling a file whose content cannot be read; a failed
    // write of plugins.ini is not reported: the state holds until the next
    // reload.
    bool Approve(const TScriptPlugin* p, bool approved);
    // Whether P may run now: enabled, and with ReapproveOnChange on and a
    // stored digest, the file's content right now still has that digest.
    // A file that changed moves to "changed" and is refused.
    bool approvedToRun(const TScriptPlugin* p);

    // The icon file `icon` names for P (absolute or relative to P's folder)
    // when it exists and is ".ico", ".png", ".exe", ".dll" or ".bmp"; else empty.
    QString IconFile(const TScriptPlugin* p, const QString& icon) const;

private:
    void loadScripts(const class TMemIniFile* ini);
    void readApprovals(const class TMemIniFile& ini);

    QString pluginFolder_;
    QString dataFolder_;
    QString version_;
    std::vector<std::unique_ptr<TScriptPlugin>> plugins_;
    QSet<QString> approved_; // script file names, exactly as on disk
    QSet<QString> changed_;
    QHash<QString, QString> digests_; // file name -> the stored approval value
    bool reapprove_ = false;
    int generation_ = 0;
    std::function<void()> beforeReload_;
};

// The lower-case hexadecimal SHA-256 of a file's content; empty when it
// cannot be read.
QString FileSha256(const QString& fileName);

} // namespace lorvanta
