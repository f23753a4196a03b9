#pragma once

#include "core/keywords/exeword.h"
#include "download.h"
#include "hotkeyhooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lorvanta {

class KeywordStore;
struct Setup;

// The automatic import of the keyword file the `importurl` setting names,
// at start-up (not in safe mode) and from the settings' "Test" button.
//
// Consent: the stored `importurl` is the user's consent. Typing an address
// into the field that says it is imported on every start (or pressing
// "Test", which stores the field first) agrees that the file's keywords are
// added and take the place of keywords with the same names. The consent
// holds for that address only: when the setting no longer names the source
// an import read from (changed or cleared while it ran), what it read is
// dropped and the store stays as it was.

inline const QString kAutoImportFailed = QStringLiteral("No keywords imported, possible error.");

// Whether `importurl` names a file rather than an address: an absolute path,
// "~" or "~/..." (the home folder), "./" or "../" (the data folder), or a
// "file:" URL.
bool isImportFilePath(const QString& importurl);
// The file such a setting names, as an absolute path.
QString importFilePath(const QString& importurl, const QString& homeFolder,
                       const QString& dataFolder);

// Whether an address can be reached: an address on this computer always, any
// other while a network interface other than the loopback one is up, running
// and has an address (the form that "the computer reports an internet
// connection" takes here).
bool networkReachable(const QUrl& url);

struct AutoImportOptions {
    DownloadLimits limits;
    KeywordFileCheck check = keywordFileProblem;
    std::function<bool(const QUrl&)> online = networkReachable;
    QString homeFolder; // for "~"; empty: the user's home
};

// What the worker read: the records in ReadWords' order, or why there are
// none (a missing file, a failed download, a file that is no keyword file).
struct AutoImportRead {
    QString source; // the importurl it read
    std::vector<std::unique_ptr<TExeWord>> records;
    bool fileRead = false;
    QString detail; // when nothing was read: the file or address and the reason
};

struct AutoImportResult {
    // "Imported N keywords." (N the records read) or kAutoImportFailed,
    // as the "Test" button shows it.
    QString message = kAutoImportFailed;
    QString detail; // why nothing was imported, for the log (may be empty)
    int read = 0;
    int added = 0;
    int replaced = 0;
};

// The reading half, on the calling thread (the import worker): the work file
// "importing.tmp" of `dataFolder` is removed, filled with a copy of the named
// file or with the download (when online), read with ReadWords as an import,
// and removed again. Nothing is read once `closing` is set; a running
// download is ended by it.
AutoImportRead readAutoImport(const QString& importurl, const QString& dataFolder,
                              const AutoImportOptions& options, const std::atomic_bool& closing);

// The merging half, on the thread that owns the store. Each record in turn,
// stopping when `closing` is set: a keyword that shares a name with it takes
// all its fields (its hotkey given up before and registered after) when
// `mayReplace`, and is left alone otherwise; a record without a namesake is
// appended and its hotkey registered. The tag list is rebuilt afterwards.
// `hooks` may be null.
AutoImportResult mergeAutoImport(KeywordStore& store, AutoImportRead& read,
                                 KeywordHotkeyHooks* hooks, const std::atomic_bool& closing,
                                 bool mayReplace = true);

// RunAutoImport on an import worker: the reading on its own thread, the merge
// queued back to the thread this object lives on (the main thread), which
// never waits for the network. One import at a time. close() (and the
// destructor) sets the closing flag and waits for the worker, which ends
// within a moment since the download watches the flag.
class AutoImporter : public QObject {
    Q_OBJECT
public:
    AutoImporter(KeywordStore& store, const Setup& setup, QString dataFolder,
                 KeywordHotkeyHooks* hooks, QObject* parent = nullptr);
    ~AutoImporter() override;

    void setOptions(AutoImportOptions options) { options_ = std::move(options); }

    // Starts the import of what `importurl` names now; false when it is empty,
    // one runs already, or the program is closing.
    bool start();
    bool running() const { return worker_ != nullptr; }
    // The closing flag: no record is read or merged after it; waits for the
    // worker to end.
    void close();
    bool closing() const { return closing_.load(); }
    const AutoImportResult& lastResult() const { return last_; }

Q_SIGNALS:
    // After the merge (or after nothing was merged); not after close().
    void finished(const lorvanta::AutoImportResult& result);

private:
    void workerDone();

    KeywordStore& store_;
    const Setup& setup_;
    QString dataFolder_;
    KeywordHotkeyHooks* hooks_;
    AutoImportOptions options_;
    std::atomic_bool closing_{false};
    QThread* worker_ = nullptr;
    std::shared_ptr<AutoImportRead> read_;
    AutoImportResult last_;
};

} // namespace lorvanta
