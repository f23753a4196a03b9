// The automatic import: reading on a worker thread, the merge on the main
// thread, from a file and from a real HTTP server in the test process.

#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "httptestserver.h"
#include "keywords/autoimport.h"
#include "keywords/keywordfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace lorvanta;
using lorvanta::test::HttpTestServer;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TExeWord> word(const char* names, const char* command, int key = -1) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = QString::fromUtf8(names);
    w->command = QString::fromUtf8(command);
    w->key = key;
    w->keymod = key < 0 ? -1 : 2;
    return w;
}

// g,gl shares the name g with the store's g,google; w,wiki is new.
QByteArray importBytes() {
    const auto gl = word("g,gl", "https://gl.example/{Q}", 71);
    const auto wiki = word("w,wiki", "https://wiki.example/{Q}");
    wiki->group = QStringLiteral("reference");
    const TExeWord* words[] = {gl.get(), wiki.get()};
    return encodeUtf8WithBom(keywordFileText(words, {}));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct RecordingHooks : KeywordHotkeyHooks {
    QStringList calls;
    void unregisterHotkey(const TExeWord& w) override { calls << u"off " + w.keywords; }
    void registerHotkey(const TExeWord& w) override { calls << u"on " + w.keywords; }
};

class AutoImportTest : public ::testing::Test {
protected:
    AutoImportTest() {
        store.append(word("g,google", "https://google.example/{Q}", 65));
        store.append(word("n,notes", "/usr/bin/notes"));
        HttpTestServer::Route ok;
        ok.body = importBytes();
        server.route("/keys.exc", ok);
        options.online = [](const QUrl&) { return true; };
    }

    AutoImportResult run(const QString& importurl) {
        setup.importurl = importurl;
        AutoImporter importer(store, setup, data.path(), &hooks);
        importer.setOptions(options);
        int done = 0;
        QObject::connect(&importer, &AutoImporter::finished, &importer, [&done] { ++done; });
        EXPECT_TRUE(importer.start());
        EXPECT_TRUE(test::waitUntil([&] { return done > 0; }));
        EXPECT_FALSE(importer.running());
        return importer.lastResult();
    }

    QStringList names() const {
        QStringList out;
        for (const TExeWord* w : store.all())
            out << w->keywords;
        return out;
    }

    test::TempDataFolder data;
    HttpTestServer server;
    KeywordStore store;
    lorvanta::Setup setup;
    RecordingHooks hooks;
    AutoImportOptions options;
    QString workFile = data.file(QString::fromUtf16(kAutoImportWorkFile));
};

// The records replace their namesakes in place (same keyword object, its
// hotkey given up and taken again) and the rest are appended; from a file
// and from an address alike; the work file is gone afterwards.
TEST_F(AutoImportTest, FileAndAddressReplaceNamesakesAndAppendTheRest) {
    const QString file = data.root() + QStringLiteral("/shared/keys.exc");
    QDir().mkpath(data.root() + QStringLiteral("/shared"));
    writeFile(file, importBytes());
    for (const QString& source :
         {file, QUrl::fromLocalFile(file).toString(), server.url("/keys.exc")}) {
        SCOPED_TRACE(source.toStdString());
        store.clear();
        store.append(word("g,google", "https://google.example/{Q}", 65));
        store.append(word("n,notes", "/usr/bin/notes"));
        const quint64 googleUid = store.at(0).uid();
        hooks.calls.clear();

        const AutoImportResult r = run(source);
        EXPECT_EQ(r.message, QStringLiteral("Imported 2 keywords.")) << r.detail.toStdString();
        EXPECT_EQ(names(), (QStringList{u"g,gl"_s, u"n,notes"_s, u"w,wiki"_s}));
        EXPECT_EQ(store.at(0).uid(), googleUid);
        EXPECT_EQ(store.at(0).command, u"https://gl.example/{Q}");
        EXPECT_EQ(store.at(0).key, 71);
        // In the order the records read: a flattened file's last first.
        EXPECT_EQ(hooks.calls, (QStringList{u"on w,wiki"_s, u"off g,google"_s, u"on g,gl"_s}));
        EXPECT_TRUE(store.isTagName(QStringLiteral("reference")));
        EXPECT_FALSE(QFile::exists(workFile));
    }
}

// Whatever goes wrong, the store stays as it was and the result is the one
// message the settings' "Test" shows; the detail says what and where.
TEST_F(AutoImportTest, FailuresImportNothing) {
    HttpTestServer::Route page;
    page.body = "<html><body>Please sign in</body></html>";
    server.route("/login", page);
    HttpTestServer::Route stall;
    stall.body = importBytes();
    stall.stallAfter = 10;
    server.route("/stall", stall);
    const QString broken = data.root() + QStringLiteral("/broken.exc");
    writeFile(broken, QByteArray("[W]\r\nkeywords=x\r\nopen=often\r\n"));

    const struct {
        QString source;
        bool online;
        const char* detail;
    } cases[] = {
        {server.url("/keys.exc"), false, "offline"},
        {server.url("/missing.exc"), true, "404"},
        {server.url("/login"), true, "line 1"},
        {server.url("/stall"), true, "no data arrived"},
        {QStringLiteral("http://127.0.0.1:1/keys.exc"), true, "127.0.0.1:1"},
        {data.root() + QStringLiteral("/absent.exc"), true, "does not exist"},
        {broken, true, "line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // A work file left by an earlier run is never taken for this one.
        writeFile(workFile, importBytes());
        options.online = [online = c.online](const QUrl&) { return online; };
        hooks.calls.clear();
        options.limits.stallMs = c.source.endsWith(u"/stall") ? 300 : DownloadLimits().stallMs;
        const AutoImportResult r = run(c.source);
        EXPECT_EQ(r.message, QStringLiteral("No keywords imported, possible error."));
        EXPECT_TRUE(r.detail.contains(QLatin1String(c.detail))) << r.detail.toStdString();
        EXPECT_EQ(names(), (QStringList{u"g,google"_s, u"n,notes"_s}));
        EXPECT_TRUE(hooks.calls.isEmpty());
        EXPECT_FALSE(QFile::exists(workFile));
    }
}

// The closing flag ends a download that hangs: close() returns once the
// worker is done, nothing is merged and no work file is left.
TEST_F(AutoImportTest, ClosingEndsARunningImport) {
    HttpTestServer::Route held;
    held.body = importBytes();
    held.hold = true;
    server.route("/held", held);
    options.limits.stallMs = 600000;
    setup.importurl = server.url("/held");
    auto importer = std::make_unique<AutoImporter>(store, setup, data.path(), &hooks);
    importer->setOptions(options);
    int done = 0;
    QObject::connect(importer.get(), &AutoImporter::finished, importer.get(), [&done] { ++done; });
    ASSERT_TRUE(importer->start());
    EXPECT_FALSE(importer->start()); // one at a time
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/held") == 1; }));
    importer->close();
    EXPECT_FALSE(importer->running());
    EXPECT_FALSE(importer->start());
    server.release();
    QCoreApplication::processEvents();
    importer.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(names(), (QStringList{u"g,google"_s, u"n,notes"_s}));
    EXPECT_FALSE(QFile::exists(workFile));
}

// The consent is the setting: when the user clears or changes it while the
// import runs, what was read is dropped.
TEST_F(AutoImportTest, ChangedSettingWithdrawsTheConsent) {
    HttpTestServer::Route held;
    held.body = importBytes();
    held.hold = true;
    server.route("/held", held);
    setup.importurl = server.url("/held");
    AutoImporter importer(store, setup, data.path(), &hooks);
    importer.setOptions(options);
    int done = 0;
    QObject::connect(&importer, &AutoImporter::finished, &importer, [&done] { ++done; });
    ASSERT_TRUE(importer.start());
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/held") == 1; }));
    setup.importurl.clear();
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return done > 0; }));
    EXPECT_EQ(importer.lastResult().message,
              QStringLiteral("No keywords imported, possible error."));
    EXPECT_EQ(names(), (QStringList{u"g,google"_s, u"n,notes"_s}));
    EXPECT_TRUE(hooks.calls.isEmpty());
}

TEST_F(AutoImportTest, MergeWithoutConsentToReplaceOnlyAdds) {
    AutoImportRead read;
    read.fileRead = true;
    read.records.push_back(word("g,gl", "https://gl.example/{Q}"));
    read.records.push_back(word("w", "https://wiki.example/{Q}"));
    const std::atomic_bool closing{false};
    const AutoImportResult r = mergeAutoImport(store, read, &hooks, closing, false);
    EXPECT_EQ(r.message, QStringLiteral("Imported 2 keywords."));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.replaced, 0);
    EXPECT_EQ(store.at(0).command, u"https://google.example/{Q}");
    EXPECT_EQ(names(), (QStringList{u"g,google"_s, u"n,notes"_s, u"w"_s}));
}

TEST(ImportFilePath, FilesAndAddressesAreToldApart) {
    const QString home = QStringLiteral("/home/u"), data = QStringLiteral("/home/u/.config/L/");
    const struct {
        const char* setting;
        const char* file; // empty: an address
    } cases[] = {
        {"/srv/keys.exc", "/srv/keys.exc"},
        {"~/keys.exc", "/home/u/keys.exc"},
        {"./team.exc", "/home/u/.config/L/team.exc"},
        {"file:///srv/my%20keys.exc", "/srv/my keys.exc"},
        {"https://example.com/keys.exc", ""},
        {"example.com/keys.exc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const QString setting = QString::fromUtf8(c.setting);
        EXPECT_EQ(isImportFilePath(setting), *c.file != 0);
        if (*c.file) {
            EXPECT_EQ(importFilePath(setting, home, data), QString::fromUtf8(c.file));
        }
    }
}

} // namespace
