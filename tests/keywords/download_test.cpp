// Downloads of keyword files against a real HTTP server in the test process.

#include "core/ini/textcodec.h"
#include "httptestserver.h"
#include "keywords/download.h"
#include "keywords/keywordfile.h"
#include "testsupport.h"

#include <QFile>

using namespace lorvanta;
using lorvanta::test::HttpTestServer;

namespace {

// Builds the reference keyword file: two keywords plus a description, exported as text and encoded
// as UTF-8 with a byte-order mark. The OK route serves it, and tests compare what was written
// against it byte for byte.
QByteArray keywordFileBytes() {
    TExeWord g, w;
    g.keywords = QStringLiteral("g,google");
    g.command = QStringLiteral("https://www.google.com/search?q={Q}");
    w.keywords = QStringLiteral("w,wiki");
    w.command = QStringLiteral("https://en.wikipedia.org/wiki/{Q}");
    const TExeWord* words[] = {&g, &w};
    KeywordExportOptions options;
    options.description = QStringLiteral("search engines");
    return encodeUtf8WithBom(keywordFileText(words, options));
}

// Returns an empty array when the file can't be opened, so a missing target never equals the
// non-empty reference bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary data folder and a loopback server where /keys.exc answers 200
// with the reference file. Limits start at their defaults and a test may change them before fetch.
// The target is the work file inside the data folder.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() {
        HttpTestServer::Route ok;
        ok.body = keywordFileBytes();
        server.route("/keys.exc", ok);
    }

    // Starts a download with the current limits, then runs the event loop until finished fires;
    // the second check catches a signal emitted twice. The download lives on the stack, so its
    // result is read before it is destroyed.
    DownloadResult fetch(const QString& url) {
        KeywordDownload download;
        download.setLimits(limits);
        int done = 0;
        QObject::connect(&download, &KeywordDownload::finished, &download, [&done] { ++done; });
        download.start(QUrl(url), target);
        EXPECT_TRUE(test::waitUntil([&] { return done > 0; }));
        EXPECT_EQ(done, 1);
        return download.result();
    }

    test::TempDataFolder data;
    HttpTestServer server;
    DownloadLimits limits;
    QString target = data.file(QString::fromUtf16(kUrlImportWorkFile));
};

TEST_F(DownloadTest, KeywordFileAnswered200IsWrittenWhole) {
    const DownloadResult r = fetch(server.url("/keys.exc"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(fileBytes(target), keywordFileBytes());
    // The reported byte count must match the body's size, so a short write fails here.
    EXPECT_EQ(r.bytes, keywordFileBytes().size());
    // lastRequest holds the header block of the latest request, so this checks that the download
    // sends a User-Agent naming the program.
    EXPECT_TRUE(server.lastRequest().contains("User-Agent: Lorvanta"));
    // Keywords may hold secrets: the work file is the user's alone.
    EXPECT_EQ(QFile(target).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// /moved answers 302 with a relative Location, which resolves against the same host; the hit count
// shows /keys.exc was fetched exactly once.
TEST_F(DownloadTest, RedirectIsFollowedToTheKeywordFile) {
    HttpTestServer::Route moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers = {{"Location", "/keys.exc"}};
    server.route("/moved", moved);
    const DownloadResult r = fetch(server.url("/moved"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(fileBytes(target), keywordFileBytes());
    EXPECT_EQ(server.hits("/keys.exc"), 1);
}

// Every failure names the address and the reason, and leaves no file: not
// the partial body, not the error page, not a work file from before.
TEST_F(DownloadTest, FailuresNameAddressAndReasonAndLeaveNoFile) {
    // /loop redirects to itself, so only the redirect limit ends it; /moved-away points to a path
    // with no route, which the server answers with 404.
    HttpTestServer::Route route;
    route.status = 302;
    route.reason = "Found";
    route.headers = {{"Location", "/loop"}};
    server.route("/loop", route);
    // The Route is reset between routes so fields set for one don't carry into the next.
    route = {};
    route.status = 302;
    route.reason = "Found";
    route.headers = {{"Location", "/nowhere"}};
    server.route("/moved-away", route);

    const qint64 cap = limits.maxBytes;
    route = {};
    // The reference file plus cap semicolons exceeds maxBytes whatever the cap is; the case text
    // expects that cap to read as 10 MB.
    route.body = keywordFileBytes() + QByteArray(cap, ';');
    server.route("/huge-announced", route);
    route.announceLength = false; // the size shows only while it arrives
    // route() takes its Route by value, so /huge-announced keeps its Content-Length header after
    // this change.
    server.route("/huge-unannounced", route);

    route = {};
    route.body = keywordFileBytes();
    // The server sends the head and the first 20 bytes, then leaves the connection open and
    // silent, so only the stall timer can end the download.
    route.stallAfter = 20;
    server.route("/stall", route);

    route = {};
    route.body = "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>\n";
    server.route("/page.html", route);
    route.body = QByteArray();
    server.route("/empty", route);

    route = {};
    route.status = 500;
    route.reason = "Internal Server Error";
    route.body = keywordFileBytes(); // a keyword file, but not the answer asked for
    server.route("/error", route);

    const struct {
        QByteArray path;
        const char* reason;
    } cases[] = {
        {"/missing.exc", "the server answered 404 Not Found"},
        {"/moved-away", "the server answered 404 Not Found"},
        {"/error", "the server answered 500 Internal Server Error"},
        {"/loop", "redirected more than 5 times"},
        {"/huge-announced", "larger than 10 MB"},
        {"/huge-unannounced", "larger than 10 MB"},
        {"/stall", "no data arrived for 300 ms"},
        {"/page.html", "line 1"},
        {"/empty", "empty"},
    };
    // A stale copy of a valid keyword file is written before each case, so the final check proves
    // that a failed download removes the target rather than just not creating it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile stale(target);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(keywordFileBytes());
        stale.close();
        // Only the stalling route gets a short limit: no other may hit it.
        limits.stallMs = c.path == "/stall" ? 300 : DownloadLimits().stallMs;
        const DownloadResult r = fetch(server.url(c.path));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(server.url(c.path))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(c.reason))) << r.message.toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
}

// The ftp and file schemes and an http address with no host are all refused. start returns false
// and finished has already been emitted once by the time start returns, which the assertion right
// after start relies on.
TEST_F(DownloadTest, OnlyWebAddressesAreFetched) {
    for (const char* url : {"ftp://127.0.0.1/keys.exc", "file:///etc/passwd", "http://"}) {
        SCOPED_TRACE(url);
        KeywordDownload download;
        int done = 0;
        QObject::connect(&download, &KeywordDownload::finished, &download, [&done] { ++done; });
        EXPECT_FALSE(download.start(QUrl(QString::fromLatin1(url)), target));
        ASSERT_EQ(done, 1);
        EXPECT_FALSE(download.result().ok);
        EXPECT_TRUE(download.result().message.contains(u"only http and https"));
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A ten-minute stall limit keeps the timer from ending the download, so only cancel can. Waiting
// for 20 received bytes makes sure the part file exists when cancel runs.
TEST_F(DownloadTest, CancelEndsAStalledDownloadAndRemovesThePart) {
    HttpTestServer::Route route;
    route.body = keywordFileBytes();
    route.stallAfter = 20;
    server.route("/stall", route);
    limits.stallMs = 600000;
    KeywordDownload download;
    download.setLimits(limits);
    int done = 0;
    QObject::connect(&download, &KeywordDownload::finished, &download, [&done] { ++done; });
    download.start(QUrl(server.url("/stall")), target);
    ASSERT_TRUE(test::waitUntil([&] { return download.result().bytes == 20; }));
    download.cancel();
    // cancel emits finished exactly once before it returns, so no event-loop wait is needed.
    ASSERT_EQ(done, 1);
    EXPECT_TRUE(download.result().message.contains(u"cancelled"));
    EXPECT_FALSE(QFile::exists(target));
}

// Surrounding spaces are trimmed and an address without a scheme gets https; an explicit http
// scheme is kept as given.
TEST(KeywordFileAddress, LazyAddressesGetHttps) {
    EXPECT_EQ(keywordFileAddress(QStringLiteral("  example.com/keys.exc ")),
              QUrl(QStringLiteral("https://example.com/keys.exc")));
    EXPECT_EQ(keywordFileAddress(QStringLiteral("http://example.com/k.exc")),
              QUrl(QStringLiteral("http://example.com/k.exc")));
}

// f is declared after the guard, so it is destroyed first and the file is closed before WorkFile
// removes the path at the end of the block.
TEST(WorkFile, IsRemovedWhenDone) {
    test::TempDataFolder data;
    const QString path = data.file(QStringLiteral("impkeys.tmp"));
    {
        const WorkFile work(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
