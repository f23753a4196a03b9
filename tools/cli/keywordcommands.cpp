// `export` and `import`: keyword files written from and merged into a data
// folder, so that keywords can live in a user's dotfiles.

#include "commands.h"
#include "core/corestate.h"
#include "core/ini/myinifiles.h"
#include "keywords/download.h"
#include "keywords/keywordfile.h"
#include "keywords/keywordmerge.h"
#include "platform/fake/fakeplatform.h"
#include "platform/linux/linuxenvironment.h"
#include "shell/datafolderlock.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace lorvanta::cli {

namespace {

int usage(Output& o) {
    o.err = kUsage;
    return Usage;
}

int failed(Output& o, const QString& message) {
    o.err = "lorvanta-cli: " + message.toUtf8() + '\n';
    return Failed;
}

// The settings and keywords of a data folder, read only: what is written
// goes through the settings file's own writer once the folder is locked.
struct KeywordFolder {
    // A folder that is not there is not made: an import refuses a folder
    // without settings, and an export has nothing to write.
    explicit KeywordFolder(const QString& data)
        : platform(fake.platformWith(env)),
          folder(data.isEmpty() ? DataFolder(env, DataFolder::Create::Never)
                                : DataFolder::at(data)),
          core(folder, platform) {
        core.file.setReadOnly(true);
        core.file.setLoadFirstRunKeywords(false);
    }
    void read() { core.file.ReadSettings(false); }

    platform::LinuxEnvironment env;
    platform::FakePlatform fake;
    platform::Platform platform;
    DataFolder folder;
    CoreState core;
};

// Why an import must not write this folder's settings file, or nothing when
// it may. The launcher answers a missing, lone-backup or damaged file with
// its first run, a question or a move aside; a file written here first would
// take those from it (the first run's skin and keywords, the restore of the
// backup), so the user is sent to the launcher instead.
std::optional<QString> settingsProblem(const SettingsFile& file) {
    const QString path = file.settingsPath();
    IniFileCheck check;
    TMemIniFile::CreateChecked(path, check, QString::fromUtf16(kSetupSection));
    switch (check.state) {
    case IniFileCheck::State::Sound:
        return std::nullopt;
    case IniFileCheck::State::Missing:
        if (QFile::exists(file.backupPath()))
            return path + QStringLiteral(" is missing but its backup ") + file.backupPath() +
                   QStringLiteral(" is there; start Lorvanta to restore it or to start afresh, "
                                  "then import");
        return QStringLiteral("no settings file at ") + path +
               QStringLiteral("; start Lorvanta once to set the data folder up (its first run "
                              "chooses the skin and the first keywords), then import");
    case IniFileCheck::State::Unreadable:
    case IniFileCheck::State::Damaged:
        break;
    }
    return QStringLiteral("the settings file ") + path + QStringLiteral(" is damaged (") +
           check.reason + QStringLiteral("); start Lorvanta, which keeps it aside, then import");
}

bool namedBy(const TExeWord& w, const QString& name) {
    return w.matchesName(name) || w.keywords.compare(name, Qt::CaseInsensitive) == 0;
}

bool isOption(const QString& a) {
    return a.startsWith(u"--") && a.size() > 2;
}

} // namespace

int runExport(const QString& data, const QStringList& args, Output& o) {
    KeywordExportOptions options;
    std::optional<QStringList> only;
    QStringList positional;
    bool inOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--only") {
            inOnly = true;
            if (!only) only.emplace();
            continue;
        }
        if (a == u"--description") {
            if (i + 1 >= args.size()) return usage(o);
            options.description = args[++i];
        } else if (a == u"--no-tags") {
            options.includeTags = false;
        } else if (a == u"--no-hotkeys") {
            options.includeHotkeys = false;
        } else if (a == u"--no-icons") {
            options.includeIcons = false;
        } else if (isOption(a)) {
            return usage(o);
        } else {
            (inOnly ? *only : positional).append(a);
            continue;
        }
        inOnly = false;
    }
    // "--only a b FILE": the last word is the file.
    if (positional.isEmpty() && only && !only->isEmpty()) positional.append(only->takeLast());
    if (positional.size() != 1 || (only && only->isEmpty())) return usage(o);
    const QString fileName = positional.first();

    KeywordFolder f(data);
    f.read();
    std::vector<const TExeWord*> words = f.core.store.all();
    if (only) {
        for (const QString& name : *only)
            if (std::none_of(words.begin(), words.end(),
                             [&](const TExeWord* w) { return namedBy(*w, name); }))
                return failed(o, QStringLiteral("no keyword named \"") + name +
                                     QStringLiteral("\" in ") + f.folder.path() +
                                     QStringLiteral("; nothing was written"));
        std::erase_if(words, [&](const TExeWord* w) {
            return std::none_of(only->begin(), only->end(),
                                [&](const QString& name) { return namedBy(*w, name); });
        });
    }
    if (words.empty())
        return failed(o, QStringLiteral("no keywords to export in ") + f.folder.path() +
                             QStringLiteral("; nothing was written"));
    const IoStatus status = exportKeywords(fileName, words, options);
    if (!status.ok()) return failed(o, status.detail());
    o.line(QStringLiteral("exported %1 keyword%2 to %3")
               .arg(words.size())
               .arg(words.size() == 1 ? QString() : QStringLiteral("s"), fileName));
    return Ok;
}

namespace {

// A keyword file named on the command line, or downloaded from an address
// into a private temporary folder (never the data folder: a dry run leaves
// that as it was). Messages name the address, not the temporary file.
KeywordFileRead readSource(const QString& source) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!scheme.match(source).hasMatch()) return readKeywordFile(source);
    KeywordFileRead refused;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        refused.status =
            IoStatus::failure(IoStatus::Code::OpenFailed,
                              source + QStringLiteral(": no temporary folder to download into: ") +
                                  dir.errorString());
        return refused;
    }
    const QString target = dir.filePath(QString::fromUtf16(kUrlImportWorkFile));
    const QUrl url = keywordFileAddress(source);
    const DownloadResult r = downloadKeywordFile(url, target, DownloadLimits{});
    if (!r.ok) {
        refused.status = IoStatus::failure(IoStatus::Code::ReadFailed, r.message);
        return refused;
    }
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        refused.status = IoStatus::failure(
            IoStatus::Code::ReadFailed,
            source + QStringLiteral(": the download cannot be read: ") + file.errorString());
        return refused;
    }
    return readKeywordBytes(file.readAll(), url.toDisplayString());
}

// The lines that say what a merge does, by names: added, then replaced,
// then left alone.
void printReport(const MergeReport& r, Output& o) {
    for (const QString& name : r.added)
        o.line(QStringLiteral("add ") + name);
    for (qsizetype i = 0; i < r.replaced.size(); ++i) {
        const QString was = r.replacedWas.value(i);
        o.line(QStringLiteral("replace ") + r.replaced[i] +
               (was != r.replaced[i] ? QStringLiteral(" (was ") + was + u')' : QString()));
    }
    for (qsizetype i = 0; i < r.skipped.size(); ++i) {
        const QString existing = r.skippedFor.value(i);
        o.line(QStringLiteral("keep ") + existing +
               (existing != r.skipped[i]
                    ? QStringLiteral(" (not replaced by ") + r.skipped[i] + u')'
                    : QString()));
    }
}

QString counts(const MergeReport& r) {
    return QStringLiteral("%1 added, %2 replaced, %3 left alone")
        .arg(r.added.size())
        .arg(r.replaced.size())
        .arg(r.skipped.size());
}

} // namespace

int runImport(const QString& data, const QStringList& args, Output& o) {
    bool dryRun = false, replace = false;
    QStringList positional;
    for (const QString& a : args) {
        if (a == u"--dry-run")
            dryRun = true;
        else if (a == u"--replace")
            replace = true;
        else if (isOption(a))
            return usage(o);
        else
            positional.append(a);
    }
    if (positional.size() != 1 || positional.first().isEmpty()) return usage(o);

    // Read whole before the folder is looked at: a file that does not read
    // changes nothing, and a slow download holds no lock.
    KeywordFileRead read = readSource(positional.first());
    if (!read.ok()) return failed(o, read.status.detail());
    // The reader gives a flattened file's keywords last first; they are
    // added in the file's order, so that an exported folder comes back as
    // it was.
    std::reverse(read.words.begin(), read.words.end());

    KeywordFolder f(data);
    if (const std::optional<QString> problem = settingsProblem(f.core.file))
        return failed(o, *problem);
    FixedAnswerPrompt rule(replace ? MergeAnswer::YesToAll : MergeAnswer::NoToAll);

    if (dryRun) {
        f.read();
        std::vector<const TExeWord*> records;
        for (const auto& w : read.words)
            records.push_back(w.get());
        const MergeReport r = previewMerge(records, f.core.store, rule);
        printReport(r, o);
        o.line(QStringLiteral("dry run: ") + counts(r) + QStringLiteral("; nothing was changed"));
        return Ok;
    }

    // The launcher saves its own keywords at exit and after every change: a
    // file written under it would be overwritten. Held from the reading of
    // the settings to their writing, so that no launcher starts in between.
    DataFolderLock lock;
    switch (lock.take(f.folder.path(), QString())) {
    case DataFolderLock::Result::Held:
        break;
    case DataFolderLock::Result::HeldElsewhere: {
        QString who = QStringLiteral("a running Lorvanta");
        if (lock.holderProcess() > 0)
            who += QStringLiteral(" (process %1)").arg(lock.holderProcess());
        return failed(o, QStringLiteral("the data folder ") + f.folder.path() +
                             QStringLiteral(" is in use by ") + who +
                             QStringLiteral(", which would save its own keywords over the "
                                            "import; nothing was imported. Quit it (lorvanta "
                                            "-exit) and import again, or use its keyword editor"));
    }
    case DataFolderLock::Result::Unavailable:
        return failed(o, lock.errorString() + QStringLiteral("; nothing was imported"));
    }
    // Looked at again under the lock: a launcher may have changed it since.
    if (const std::optional<QString> problem = settingsProblem(f.core.file))
        return failed(o, *problem);
    f.read();
    NoHotkeyHooks hotkeys; // the launcher registers them when it next starts
    const MergeReport r = mergeImported(std::move(read.words), f.core.store, rule, hotkeys);
    printReport(r, o);
    if (!r.added.isEmpty() || !r.replaced.isEmpty()) {
        f.core.file.setReadOnly(false);
        const IoStatus status = f.core.file.WriteSettings(false);
        if (!status.ok())
            return failed(o, status.detail() + QStringLiteral("; nothing was imported"));
    }
    o.line(counts(r) + QStringLiteral(": ") + f.core.file.settingsPath());
    return Ok;
}

} // namespace lorvanta::cli
