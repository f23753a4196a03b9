#include "settingsfile.h"

#include "core/ini/atomicfile.h"
#include "core/ini/damagedfile.h"
#include "core/ini/myinifiles.h"
#include "core/ini/savefailure.h"
#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"
#include "core/util/notices.h"
#include "platform/platform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvanta {

namespace {

// One save at a time in the whole process; a save asked for during another is skipped.
std::atomic_bool gSaving{false};

const QString kProblemCaption = QStringLiteral("Lorvanta settings file problem");

constexpr qint64 kBackupAgeSeconds = 2 * 24 * 60 * 60;
constexpr int kBackupMinShutdowns = 5;

// Whether the note's bytes are text; a damaged one is not copied over its
// backup, and the user hears of it (the note itself goes aside when it is
// next written).
bool noteHoldsText(const QString& note, const QString& backup) {
    QFile f(note);
    if (!f.open(QIODevice::ReadOnly)) return true; // nothing to copy, or the copy says why
    const QString damage = readText(f.readAll()).damage;
    if (damage.isEmpty()) return true;
    notices::post(
        QStringLiteral("Lorvanta note problem"),
        QStringLiteral("The note %1 is damaged: %2.\nIt was not copied over its backup %3.")
            .arg(note, damage, backup));
    return false;
}

} // namespace

IoStatus copyFileAtomically(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return IoStatus::failure(IoStatus::Code::ReadFailed,
                                 target + QStringLiteral(": cannot read ") + source +
                                     QStringLiteral(": ") + in.errorString())
            .aboutFile(target);
    struct stat from {};
    const bool known = ::fstat(in.handle(), &from) == 0;
    const QByteArray data = in.readAll();
    const QDateTime modified = QFileInfo(in).lastModified();
    in.close();
    // The copy is as private as what it copies: the backup of a private note
    // must not be readable by others, neither when new nor when it replaces
    // an older copy (whose mode the save would keep).
    const int mode = known ? int(from.st_mode & 0777) : kPrivateFileMode;
    const QByteArray to = QFile::encodeName(target);
    (void)::chmod(to.constData(), mode);
    IoStatus status = writeFileAtomically(target, data, {}, mode);
    if (!status.ok()) return status;
    // A copy root makes of a user's file stays the user's.
    if (known && (from.st_uid != ::geteuid() || from.st_gid != ::getegid()))
        (void)::chown(to.constData(), from.st_uid, from.st_gid);
    const qint64 ms = modified.toMSecsSinceEpoch();
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    return status;
}

SettingsFile::SettingsFile(const DataFolder& folder, platform::Platform& platform,
                           KeywordStore& store, Setup& setup)
    : folder_(folder), platform_(platform), store_(store), setup_(setup) {}

QString SettingsFile::migrationPath() const {
    return folder_.file(QStringLiteral("lorvanta.ini.migrate.backup.") +
                        QString::number(kSettingsVersion));
}

QString SettingsFile::backupPromptText(const QString& backupPath) {
    return QStringLiteral(
               "Now this is a bit odd.. Lorvanta could not locate the settings file "
               "\"lorvanta.ini\". This means all previous settings/keywords/history will be "
               "lost.\n"
               "However a backup was found at the following location, should your lorvanta.ini "
               "have been accidently deleted or corrupted: \n\n") +
           backupPath +
           QStringLiteral("\n\n"
                          "Click \"Restore\" to restore backup.\n"
                          "Click \"Ignore\" to continue (with default settings).\n"
                          "Click \"Open folder\" to open folder with backup and exit Lorvanta.");
}

// A settings file is trusted only when it reads as one (iniFileDamage; Setup
// is the section the program writes last). One that is not is never written
// over: it is kept aside under a numbered ".damaged" name, the backup is
// loaded in its place when it is sound (no question asked: nothing is lost
// either way, and the notice says what happened), else the defaults, and the
// user is told through a notice naming both files. Should the file refuse to
// move, it stays, and this run saves no settings over it.
std::optional<TMemIniFile> SettingsFile::openSettingsFile(bool& firstRun) {
    const QString path = settingsPath();
    firstRun = false;
    IniFileCheck check;
    TMemIniFile ini = TMemIniFile::CreateChecked(path, check, QString::fromUtf16(kSetupSection));
    if (check.state == IniFileCheck::State::Sound) return ini;
    if (check.state != IniFileCheck::State::Missing) return loadInsteadOfDamaged(check, firstRun);

    const QString backup = backupPath();
    IniFileCheck backupCheck;
    TMemIniFile saved =
        TMemIniFile::CreateChecked(backup, backupCheck, QString::fromUtf16(kSetupSection));
    if (backupCheck.state == IniFileCheck::State::Sound) {
        if (readOnly_) return saved;
        const int answer = platform_.dialogs.question(
            kProblemCaption, backupPromptText(backup),
            {QStringLiteral("Restore"), QStringLiteral("Ignore"), QStringLiteral("Open folder")});
        if (answer == 0) {
            // Should the copy fail, what was read of the backup is used, so nothing is lost.
            copyFileAtomically(backup, path);
            saved.Rename(path, false);
            return saved;
        }
        if (answer == 2) {
            platform_.shell.openFolder(QFileInfo(backup).absolutePath());
            platform_.process.exitProcess(0);
            return std::nullopt;
        }
    } else if (backupCheck.state != IniFileCheck::State::Missing) {
        notices::post(kProblemCaption,
                      backupDamaged(backupCheck) +
                          QStringLiteral("\nLorvanta started with default settings."));
    }
    firstRun = true;
    return TMemIniFile::Create(QString());
}

TMemIniFile SettingsFile::loadInsteadOfDamaged(const IniFileCheck& check, bool& firstRun) {
    const QString path = settingsPath();
    QStringList told{
        QStringLiteral("The settings file %1 is damaged: %2.").arg(path, check.reason)};
    bool keptAside = false;
    if (readOnly_) {
        told << QStringLiteral("It was left as it is.");
    } else if (const QString aside = keepDamagedAside(path); !aside.isEmpty()) {
        keptAside = true;
        told << QStringLiteral("It was kept as %1.").arg(aside);
    } else {
        refusal_ = path + QStringLiteral(": the file is damaged and could not be moved aside, "
                                         "so no settings are saved over it");
        told << QStringLiteral("It could not be moved aside, so it stays as it is and Lorvanta "
                               "saves no settings until it is next started.");
    }
    const QString backup = backupPath();
    IniFileCheck backupCheck;
    TMemIniFile ini =
        TMemIniFile::CreateChecked(backup, backupCheck, QString::fromUtf16(kSetupSection));
    if (backupCheck.state == IniFileCheck::State::Sound) {
        told << QStringLiteral("The backup %1 was loaded instead.").arg(backup);
        // Put in place as the restore answer does, so that a stop before the
        // next save still finds it.
        if (keptAside) copyFileAtomically(backup, path);
    } else {
        if (backupCheck.state != IniFileCheck::State::Missing) told << backupDamaged(backupCheck);
        told << QStringLiteral("Lorvanta started with default settings instead.");
        firstRun = true;
    }
    ini.Rename(path, false);
    notices::post(kProblemCaption, told.join(u'\n'));
    return ini;
}

// A damaged backup would be offered or loaded again at every start, and keeps
// the next backup from being made: it goes aside too.
QString SettingsFile::backupDamaged(const IniFileCheck& check) const {
    const QString backup = backupPath();
    const QString said =
        QStringLiteral("The settings backup %1 is damaged: %2.").arg(backup, check.reason);
    if (readOnly_) return said;
    const QString aside = keepDamagedAside(backup);
    return said + (aside.isEmpty() ? QStringLiteral(" It could not be moved aside.")
                                   : QStringLiteral(" It was kept as %1.").arg(aside));
}

SettingsFile::ReadResult SettingsFile::ReadSettings(bool onlysetup) {
    bool firstRun = false;
    refusal_.clear();
    std::optional<TMemIniFile> ini = openSettingsFile(firstRun);
    if (!ini) return ReadResult::Exit;

    if (!onlysetup) {
        const int version =
            ini->ReadInteger(QString::fromUtf16(kSetupSection), QStringLiteral("version"), 0);
        if (!firstRun && version < 20000 && !readOnly_ && refusal_.isEmpty())
            reportSave(copyFileAtomically(settingsPath(), migrationPath()));
        if (firstRun && firstRunKeywords_) {
            TMemIniFile defaults = TMemIniFile::Create(platform_.environment.programFolder() +
                                                       QStringLiteral("default.exc"));
            store_.ReadWords(defaults, false);
        }
        store_.ReadWords(*ini, false);
        for (SettingsSection* section : sections_)
            section->load(*ini);
        store_.rebuildTagList();
    }
    ReadSetup(*ini, setup_);
    return firstRun ? ReadResult::FirstRun : ReadResult::Loaded;
}

IoStatus SettingsFile::WriteSettings(bool def) {
    if (readOnly_)
        return IoStatus::failure(IoStatus::Code::OpenFailed,
                                 settingsPath() + QStringLiteral(": opened read-only"));
    if (!refusal_.isEmpty()) return IoStatus::failure(IoStatus::Code::Refused, refusal_);
    if (gSaving.exchange(true))
        return IoStatus::failure(IoStatus::Code::Busy,
                                 settingsPath() + QStringLiteral(": another save is running"));
    struct Release {
        ~Release() { gSaving = false; }
    } release;

    TMemIniFile ini = TMemIniFile::CreateFast(QString());
    ini.Clear();
    WriteWordsToFlatFile(ini, store_, false, true, true, true);
    for (const SettingsSection* section : sections_)
        section->save(ini, setup_);
    if (!def) WriteSetup(ini);
    ini.Rename(settingsPath(), false);
    ini.MyFlattenSections();
    return ini.UpdateFile(beforeRename_);
}

void SettingsFile::restoreDefaults() {
    WriteSettings(true);
    ReadSettings(true);
}

IoStatus SettingsFile::saveAtExit() {
    // Once, also when a failed exit save is tried again.
    if (!exitCounted_) ++setup_.shutdowns;
    exitCounted_ = true;
    IoStatus status = WriteSettings(false);
    BackupDataFiles(false);
    return status;
}

bool SettingsFile::copyIfDue(const QString& source, const QString& target, bool force,
                             const std::function<bool()>& extraCondition) {
    const QFileInfo src(source);
    if (!src.exists()) return false;
    const QFileInfo dst(target);
    bool due = force || !dst.exists();
    if (!due) {
        const qint64 age = dst.lastModified().secsTo(src.lastModified());
        due = age > kBackupAgeSeconds && setup_.shutdowns > kBackupMinShutdowns;
    }
    if (due && !force && extraCondition) due = extraCondition();
    // A backup that fails leaves the older one; the user hears of it.
    return due && reportSave(copyFileAtomically(source, target));
}

void SettingsFile::BackupDataFiles(bool force) {
    if (readOnly_ || (!setup_.backup && !force)) return;
    // A damaged settings file left in place must not replace the backup.
    if (refusal_.isEmpty()) copyIfDue(settingsPath(), backupPath(), force, {});

    QString note;
    if (notes_)
        note = notes_->defaultNotePath();
    else
        note = setup_.noteslocation.isEmpty() ? folder_.file(QStringLiteral("notes.txt"))
                                              : setup_.noteslocation;
    // A damaged note must not replace a good backup, not even when forced;
    // an almost empty editor over the default note may mean it was just
    // wiped, and that state must not replace it either.
    if (force && !noteHoldsText(note, noteBackupPath())) return;
    copyIfDue(note, noteBackupPath(), force, [&] {
        if (!noteHoldsText(note, noteBackupPath())) return false;
        if (!notes_) return true;
        const std::optional<int> lines = notes_->openEditorLineCount(note);
        return !lines || *lines > 3;
    });
}

} // namespace lorvanta
