#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace lorvanta {

// The bounds of one keyword file download. A keyword file is a few hundred
// kilobytes at most; anything far larger is not one, and a server that stops
// sending must not hold the import (or the exit that waits for it) forever.
struct DownloadLimits {
    qint64 maxBytes = 10 * 1024 * 1024;
    int stallMs = 30000;  // no byte for this long ends it
    int totalMs = 120000; // the whole download, redirects included
    int maxRedirects = 5;
};

// The test a download applies to what it received: the message that names
// `name` (the address) and says why the bytes are no keyword file, or an
// empty string when they are one.
using KeywordFileCheck = std::function<QString(const QByteArray& bytes, const QString& name)>;
// The keyword file reader's verdict (readKeywordBytes): the whole file must
// read, or the message names the line that does not.
QString keywordFileProblem(const QByteArray& bytes, const QString& name);

struct DownloadResult {
    bool ok = false;
    QUrl url;         // the address asked for
    QString message;  // on failure: the address and the reason, for the user
    qint64 bytes = 0; // the body's size on success
};

// The address a keyword file is fetched from: blanks trimmed, and
// "https://" put in front of one typed without a scheme (the launcher's
// completion of lazily typed addresses).
QUrl keywordFileAddress(const QString& typed);

// Downloads a keyword file into `target`, as the keyword import does: only
// an "http" or "https" address, forced past caches, redirects followed up to
// the limit (never from https to http). It succeeds only when the last
// answer is 200, the body stays within the size limit, bytes keep coming,
// and the body passes the keyword file check. On any failure `target` is
// removed (a file of that name that was there before included: it was about
// to be replaced), so that no partial or foreign file is ever read as
// keywords. The target is made readable by the user alone.
// Lives on the thread that starts it; finished() comes once.
class KeywordDownload : public QObject {
    Q_OBJECT
public:
    explicit KeywordDownload(QObject* parent = nullptr);
    ~KeywordDownload() override;

    void setLimits(const DownloadLimits& limits) { limits_ = limits; }
    void setCheck(KeywordFileCheck check) { check_ = std::move(check); }
    // The agent name the server sees.
    void setAgent(const QString& agent) { agent_ = agent; }

    // Starts the download; false (and finished() already emitted) when it
    // cannot even start.
    bool start(const QUrl& url, const QString& target);
    // Ends a running download as failed ("cancelled"); finished() follows.
    void cancel();
    bool running() const { return !done_ && started_; }
    const DownloadResult& result() const { return result_; }

Q_SIGNALS:
    void finished(const lorvanta::DownloadResult& result);

private:
    void onReadyRead();
    void onMetaData();
    void onFinished();
    void fail(const QString& reason);
    void failLater(const QString& reason);
    void complete(bool ok, const QString& reason);

    DownloadLimits limits_;
    KeywordFileCheck check_ = keywordFileProblem;
    QString agent_ = QStringLiteral("Lorvanta");
    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QFile file_;
    QTimer stall_;
    QTimer total_;
    DownloadResult result_;
    QString failure_; // why it was ended before the reply finished by itself
    bool checkFailed_ = false;
    bool started_ = false;
    bool done_ = false;
};

// The download on the calling thread, which need not run an event loop of
// its own: it waits in a local one until the download ends, or ends it as
// cancelled once `cancel` is set (looked at a few times a second). Meant for
// worker threads (the automatic import); the main thread uses
// KeywordDownload and its signal instead.
DownloadResult downloadKeywordFile(const QUrl& url, const QString& target,
                                   const DownloadLimits& limits,
                                   const std::atomic_bool* cancel = nullptr,
                                   const KeywordFileCheck& check = keywordFileProblem);

// A work file of the import in the data folder ("impkeys.tmp",
// "importing.tmp"): removed when this goes, whatever happened in between.
class WorkFile {
public:
    explicit WorkFile(QString path);
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

inline constexpr char16_t kUrlImportWorkFile[] = u"impkeys.tmp";
inline constexpr char16_t kAutoImportWorkFile[] = u"importing.tmp";

} // namespace lorvanta

Q_DECLARE_METATYPE(lorvanta::DownloadResult)
