/*
 * Downloads a keyword file over http or https into a target file, within limits on size and
 * redirects and under a stall timer and a total timer, then checks the written file.
 * KeywordDownload is event-driven: start() opens the file and sends the request. onMetaData and
 * onReadyRead refuse bad statuses or sizes through failLater, which queues the abort, and
 * onFinished sorts out the outcome and runs the check. Each path ends in complete(), which runs
 * once, stops the timers, removes the file on failure and emits finished. downloadKeywordFile runs
 * one download inside a local event loop while polling a cancel flag.
 */
#include "download.h"

#include "core/expand/expansion.h"
#include "keywordfile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace lorvanta {

namespace {

QString duration(int ms) {
    // 999 gives "999 ms" and 1500 gives "1.5 seconds".
    if (ms < 1000) return QStringLiteral("%1 ms").arg(ms);
    return QStringLiteral("%1 seconds").arg(double(ms) / 1000.0);
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0));
}

int statusOf(const QNetworkReply* reply) {
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 0 when the reply carries no HTTP status, as before the headers arrive or after a non-HTTP
    // failure.
    return v.isValid() ? v.toInt() : 0;
}

QString statusText(const QNetworkReply* reply) {
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // Reads like "the server answered 404 Not Found", or without the phrase when the server sends
    // none.
    return QStringLiteral("the server answered %1%2")
        .arg(statusOf(reply))
        .arg(phrase.isEmpty() ? QString() : u' ' + phrase);
}

} // namespace

QString keywordFileProblem(const QByteArray& bytes, const QString& name) {
    const KeywordFileRead read = readKeywordBytes(bytes, name);
    // An empty result means the bytes read as a keyword file.
    return read.ok() ? QString() : read.status.detail();
}

QUrl keywordFileAddress(const QString& typed) {
    // Tolerant mode accepts addresses as a user types them.
    return QUrl(Expander::enrichLazyUrl(typed), QUrl::TolerantMode);
}

KeywordDownload::KeywordDownload(QObject* parent) : QObject(parent) {
    // Each timer fires once. The stall timer is restarted with its last interval on every sign of
    // progress.
    stall_.setSingleShot(true);
    total_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no data arrived for %1").arg(duration(limits_.stallMs)));
    });
    connect(&total_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("it took longer than %1").arg(duration(limits_.totalMs)));
    });
}

KeywordDownload::~KeywordDownload() {
    if (running()) {
        // Nobody hears of it any more, but the partial file must still go.
        blockSignals(true);
        cancel();
    }
}

bool KeywordDownload::start(const QUrl& url, const QString& target) {
    // A download starts only once; a second call returns false, even after a failure.
    if (started_) return false;
    started_ = true;
    result_.url = url;
    file_.setFileName(target);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        // complete() runs before the false return, so finished has already been emitted.
        complete(false, QStringLiteral("only http and https addresses can be downloaded"));
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        complete(false,
                 QStringLiteral("%1 cannot be written: %2").arg(target, file_.errorString()));
        return false;
    }
    // Permissions given to open apply only when it creates the file, so an existing file is set to
    // owner-only here.
    file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // This policy refuses a redirect from https to http, which ends in InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent_);

    // The manager is a child of this object and is deleted with it.
    manager_ = new QNetworkAccessManager(this);
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &KeywordDownload::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &KeywordDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &KeywordDownload::onFinished);
    connect(reply_, &QNetworkReply::redirected, this, [this] { stall_.start(); });
    stall_.start(limits_.stallMs);
    total_.start(limits_.totalMs);
    return true;
}

void KeywordDownload::cancel() {
    fail(QStringLiteral("cancelled"));
}

void KeywordDownload::fail(const QString& reason) {
    if (done_ || !started_) return;
    // The first reason wins, so a stall after a refused status keeps the refusal's message.
    if (failure_.isEmpty()) failure_ = reason;
    if (reply_ && reply_->isRunning()) {
        reply_->abort(); // finished() follows, which completes with failure_
        // Covers the case where abort did not lead to complete() before returning.
        if (!done_) complete(false, failure_);
    } else {
        complete(false, failure_);
    }
}

void KeywordDownload::failLater(const QString& reason) {
    // Only the first refusal is queued; later ones are ignored.
    if (done_ || !failure_.isEmpty()) return;
    failure_ = reason;
    // Aborting inside the reply's own signal upsets its bookkeeping; the
    // body that still comes meanwhile is not written (failure_ is set).
    QMetaObject::invokeMethod(
        this, [this] { fail(failure_); }, Qt::QueuedConnection);
}

void KeywordDownload::onMetaData() {
    if (done_ || !reply_) return;
    stall_.start();
    const int status = statusOf(reply_);
    if (status >= 300 && status < 400) return; // followed, or judged when finished
    if (status != 200) {
        // A zero status means no HTTP status is known yet, and nothing is judged.
        if (status != 0) failLater(statusText(reply_));
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // An announced length over the limit is refused before any body arrives. Without that header,
    // onReadyRead counts the bytes instead.
    if (length.isValid() && length.toLongLong() > limits_.maxBytes)
        failLater(QStringLiteral("it is larger than %1 (%2 bytes announced)")
                      .arg(megabytes(limits_.maxBytes))
                      .arg(length.toLongLong()));
}

void KeywordDownload::onReadyRead() {
    if (done_ || !reply_) return;
    stall_.start();
    if (statusOf(reply_) != 200 || !failure_.isEmpty()) {
        reply_->readAll(); // a redirect's or an error page's body, or one already refused
        return;
    }
    const QByteArray block = reply_->readAll();
    // Counts the bytes already written: with a 1 MB limit and 900 KB written, a 200 KB block is
    // refused.
    if (result_.bytes + block.size() > limits_.maxBytes) {
        failLater(QStringLiteral("it is larger than %1").arg(megabytes(limits_.maxBytes)));
        return;
    }
    if (file_.write(block) != block.size()) {
        failLater(
            QStringLiteral("%1 cannot be written: %2").arg(file_.fileName(), file_.errorString()));
        return;
    }
    result_.bytes += block.size();
}

void KeywordDownload::onFinished() {
    if (done_) return;
    if (!failure_.isEmpty()) return complete(false, failure_);
    const int status = statusOf(reply_);
    switch (reply_->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::TooManyRedirectsError:
        return complete(
            false,
            QStringLiteral("it was redirected more than %1 times").arg(limits_.maxRedirects));
    case QNetworkReply::InsecureRedirectError:
        return complete(false, QStringLiteral("it was redirected from https to http"));
    default:
        // A server status other than 200 gives a clearer message than the network error text.
        if (status != 0 && status != 200) return complete(false, statusText(reply_));
        return complete(false, reply_->errorString());
    }
    if (status != 200) return complete(false, statusText(reply_));
    // Writes any body still unread before the flush.
    onReadyRead();
    if (done_) return;
    if (!file_.flush())
        return complete(
            false,
            QStringLiteral("%1 cannot be written: %2").arg(file_.fileName(), file_.errorString()));
    file_.close();
    // The file is reread from disk so the check sees exactly the bytes written.
    QFile written(file_.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return complete(false, QStringLiteral("%1 cannot be read back: %2")
                                   .arg(file_.fileName(), written.errorString()));
    const QString problem =
        check_ ? check_(written.readAll(), result_.url.toDisplayString()) : QString();
    if (!problem.isEmpty()) {
        // Marks the message as the check's own, so complete() does not wrap it.
        checkFailed_ = true;
        return complete(false, problem);
    }
    complete(true, {});
}

void KeywordDownload::complete(bool ok, const QString& reason) {
    // Runs once; every later call returns at once.
    if (done_) return;
    done_ = true;
    stall_.stop();
    total_.stop();
    if (file_.isOpen()) file_.close();
    if (!ok) QFile::remove(file_.fileName());
    result_.ok = ok;
    if (!ok) {
        // A failed download reports no bytes, and its file is already removed.
        result_.bytes = 0;
        // The check's message names the address already.
        result_.message = checkFailed_ ? reason
                                       : QStringLiteral("Could not download keywords from %1: %2.")
                                             .arg(result_.url.toDisplayString(), reason);
    }
    if (reply_) {
        // Disconnected so that no further slot runs; deleteLater because this may run inside one
        // of the reply's own signals.
        reply_->disconnect(this);
        reply_->deleteLater();
    }
    Q_EMIT finished(result_);
}

DownloadResult downloadKeywordFile(const QUrl& url, const QString& target,
                                   const DownloadLimits& limits, const std::atomic_bool* cancel,
                                   const KeywordFileCheck& check) {
    KeywordDownload download;
    download.setLimits(limits);
    download.setCheck(check);
    QEventLoop loop;
    QObject::connect(&download, &KeywordDownload::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    if (cancel) {
        // Polls the cancel flag every 50 ms on this thread's loop.
        QObject::connect(&watch, &QTimer::timeout, &download, [&] {
            if (cancel->load()) download.cancel();
        });
        watch.start(50);
    }
    // The loop runs only when start succeeded and the download still runs. A quit() from a finish
    // before exec would not end a loop that starts later.
    if (download.start(url, target) && download.running()) loop.exec();
    return download.result();
}

WorkFile::WorkFile(QString path) : path_(std::move(path)) {}

WorkFile::~WorkFile() {
    // Removes the work file whenever the owner's scope ends, on success and on every failure path
    // alike.
    QFile::remove(path_);
}

} // namespace lorvanta
