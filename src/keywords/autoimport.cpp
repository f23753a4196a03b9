/*
 * Reads the keyword file that the importurl setting names on a worker thread, and merges its
 * records into the keyword store on the importer's own thread. readAutoImport copies a local file
 * or downloads an address into a work file in the data folder, checks it, and reads it whole.
 * mergeAutoImport then replaces namesakes or appends records, re-registering hotkeys around each
 * change. AutoImporter connects the two: start() runs the read on a QThread that shares an
 * AutoImportRead through a shared_ptr and the closing_ flag by reference. The thread's finished
 * signal, queued back, runs workerDone, which merges only if the importer is not closing and the
 * setting still names the source that was read.
 */
#include "autoimport.h"

#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "keywordfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

namespace lorvanta {

namespace {

// A copy of a local keyword file into the work file, held to the same size
// limit and check as a download, so that both end in a file worth reading.
QString copyImportFile(const QString& source, const QString& target, const AutoImportOptions& o) {
    QFile in(source);
    // The checks come in order, each with its own message, and the size is checked before the file
    // is opened.
    if (!in.exists()) return QStringLiteral("%1 does not exist").arg(source);
    if (QFileInfo(source).isDir()) return QStringLiteral("%1 is a folder").arg(source);
    if (in.size() > o.limits.maxBytes)
        return QStringLiteral("%1 is larger than %2 MB")
            .arg(source)
            .arg(double(o.limits.maxBytes) / (1024.0 * 1024.0));
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString());
    // The read is capped at one byte over the limit, even if the file grew after the size check.
    const QByteArray bytes = in.read(o.limits.maxBytes + 1);
    // An empty check function means no check.
    if (const QString problem = o.check ? o.check(bytes, source) : QString(); !problem.isEmpty())
        return problem;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(bytes) != bytes.size() || !out.flush()) {
        // The reason is kept, then the file is closed and the partial copy removed, so no
        // half-written work file is read later.
        const QString why = out.errorString();
        out.close();
        QFile::remove(target);
        return QStringLiteral("%1 cannot be written: %2").arg(target, why);
    }
    return {};
}

} // namespace

bool isImportFilePath(const QString& importurl) {
    const QString s = importurl.trimmed();
    // "~user" and bare host names are not paths. For example, "~/k.txt" is a path while
    // "example.com/k" goes to keywordFileAddress.
    return s.startsWith(u'/') || s == u"~" || s.startsWith(u"~/") || s.startsWith(u"./") ||
           s.startsWith(u"../") || s.startsWith(u"file:", Qt::CaseInsensitive);
}

QString importFilePath(const QString& importurl, const QString& homeFolder,
                       const QString& dataFolder) {
    const QString s = importurl.trimmed();
    if (s.startsWith(u"file:", Qt::CaseInsensitive)) return QUrl(s).toLocalFile();
    const QString home = homeFolder.isEmpty() ? QDir::homePath() : homeFolder;
    if (s == u"~") return home;
    if (s.startsWith(u"~/")) return QDir(home).filePath(s.mid(2));
    // Resolved against the data folder and cleaned: with data folder "/d", "../k" gives "/k".
    if (s.startsWith(u"./") || s.startsWith(u"../"))
        return QDir::cleanPath(QDir(dataFolder).filePath(s));
    return s;
}

bool networkReachable(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    // A host name gives a null address, so only a literal loopback IP passes here. Host names
    // other than "localhost" are never resolved.
    if (QHostAddress address(host); !address.isNull() && address.isLoopback()) return true;
    const auto up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if ((i.flags() & up) != up || (i.flags() & QNetworkInterface::IsLoopBack)) continue;
        if (!i.addressEntries().isEmpty()) return true;
    }
    return false;
}

AutoImportRead readAutoImport(const QString& importurl, const QString& dataFolder,
                              const AutoImportOptions& options, const std::atomic_bool& closing) {
    AutoImportRead read;
    read.source = importurl;
    // WorkFile removes the work file when this function returns, on every path out of it. The
    // remove below clears a leftover from an earlier run.
    const WorkFile work(QDir(dataFolder).filePath(QString::fromUtf16(kAutoImportWorkFile)));
    QFile::remove(work.path());
    if (importurl.trimmed().isEmpty()) {
        read.detail = QStringLiteral("no keyword file is set to import");
        return read;
    }

    if (isImportFilePath(importurl)) {
        const QString file = importFilePath(importurl, options.homeFolder, dataFolder);
        read.detail = copyImportFile(file, work.path(), options);
    } else {
        const QUrl url = keywordFileAddress(importurl);
        // With no online function set, the download is tried without asking.
        if (options.online && !options.online(url)) {
            read.detail = QStringLiteral("%1 was not fetched: the computer is offline")
                              .arg(url.toDisplayString());
            return read;
        }
        const DownloadResult got =
            downloadKeywordFile(url, work.path(), options.limits, &closing, options.check);
        if (!got.ok) read.detail = got.message;
    }
    // A failure, a close, or a missing work file ends the read here. After a close the detail may
    // be empty.
    if (!read.detail.isEmpty() || closing.load() || !QFileInfo::exists(work.path())) return read;

    // All or nothing: a file that does not read whole gives no keyword.
    KeywordFileRead file = readKeywordFile(work.path());
    if (!file.ok()) {
        read.detail = file.status.detail();
        return read;
    }
    read.records = std::move(file.words);
    read.fileRead = true;
    return read;
}

AutoImportResult mergeAutoImport(KeywordStore& store, AutoImportRead& read,
                                 KeywordHotkeyHooks* hooks, const std::atomic_bool& closing,
                                 bool mayReplace) {
    AutoImportResult result;
    result.detail = read.detail;
    // Nothing was read, so the message stays kAutoImportFailed.
    if (!read.fileRead) return result;
    // Counts the records read, even if a close later stops the loop early.
    result.read = int(read.records.size());
    result.message = QStringLiteral("Imported %1 keywords.").arg(result.read);
    for (auto& record : read.records) {
        if (closing.load()) break;
        if (TExeWord* existing = store.MultiKeywordeExistCheck(record->keywords)) {
            if (!mayReplace) continue;
            // The old hotkey is given up before Clone can change it, then the new one is
            // registered.
            if (hooks) hooks->unregisterHotkey(*existing);
            existing->Clone(*record);
            if (hooks) hooks->registerHotkey(*existing);
            ++result.replaced;
        } else {
            TExeWord& added = store.append(std::move(record));
            if (hooks) hooks->registerHotkey(added);
            ++result.added;
        }
    }
    // Clears the records, including those moved into the store.
    read.records.clear();
    store.rebuildTagList();
    return result;
}

AutoImporter::AutoImporter(KeywordStore& store, const Setup& setup, QString dataFolder,
                           KeywordHotkeyHooks* hooks, QObject* parent)
    : QObject(parent), store_(store), setup_(setup), dataFolder_(std::move(dataFolder)),
      hooks_(hooks) {}

AutoImporter::~AutoImporter() {
    close();
}

bool AutoImporter::start() {
    // A running worker, a close in progress, or an empty setting refuses the start.
    if (worker_ || closing_.load() || setup_.importurl.trimmed().isEmpty()) return false;
    auto read = std::make_shared<AutoImportRead>();
    read_ = read;
    // The setting, folder and options are copied when the import starts, and closing_ is captured
    // by reference. The importer therefore must outlive the worker, which close() and the
    // destructor ensure by waiting.
    worker_ = QThread::create(
        [read, source = setup_.importurl, folder = dataFolder_, options = options_,
         &closing = closing_] { *read = readAutoImport(source, folder, options, closing); });
    worker_->setObjectName(QStringLiteral("keyword import"));
    // Emitted on the worker as it ends; the merge runs here, on this thread.
    connect(worker_, &QThread::finished, this, &AutoImporter::workerDone, Qt::QueuedConnection);
    worker_->start();
    return true;
}

void AutoImporter::workerDone() {
    // After close() worker_ is already null, so a late queued call does nothing.
    if (!worker_) return;
    // Waits for the thread to end fully before deleting it.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    std::shared_ptr<AutoImportRead> read = std::move(read_);
    // A close drops what was read without merging, and no finished signal is sent.
    if (closing_.load()) return;
    // The consent covers the address the setting names now.
    if (read->source != setup_.importurl) {
        read->records.clear();
        read->fileRead = false;
        read->detail = QStringLiteral("the keyword file to import changed from %1 while it was "
                                      "read; nothing of it was imported")
                           .arg(read->source);
    }
    last_ = mergeAutoImport(store_, *read, hooks_, closing_);
    Q_EMIT finished(last_);
}

void AutoImporter::close() {
    // The flag is set before the wait so that the read and the download stop. The queued
    // workerDone then finds worker_ null.
    closing_.store(true);
    if (!worker_) return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    read_.reset();
}

} // namespace lorvanta
