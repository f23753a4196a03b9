// lorvanta-cli export and import run as real child processes on data folders
// written by the program's own settings code, with a real local HTTP server
// for addresses and a real data-folder lock for a running launcher.

#include "../keywords/httptestserver.h"
#include "clirun.h"
#include "core/corestate.h"
#include "shell/datafolderlock.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

using namespace lorvanta;
using lorvanta::test::CliRun;
using lorvanta::test::HttpTestServer;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

// Runs the real lorvanta-cli as a child process and returns its exit code, stdout lines and stderr
// text.
CliRun cli(const QStringList& args) {
    return test::runCli(args);
}

// Fields a test leaves unset keep these defaults: no hotkey (key and keymod -1), added to history,
// and every other flag off.
struct Fields {
    const char* names;
    const char* command;
    const char* path = "";
    const char* parameters = "";
    const char* comment = "";
    const char* tags = "";
    const char* icon = "";
    int open = 0, key = -1, keymod = -1, iconidx = 0;
    bool runas = false, hist = true, one = false, disabled = false;
};

// Copies each field into a keyword: tags go to group, icon to iconpath, hist to addtohistory and
// one to onlyone.
std::unique_ptr<TExeWord> word(const Fields& f) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s(f.names);
    w->command = s(f.command);
    w->path = s(f.path);
    w->parameters = s(f.parameters);
    w->comment = s(f.comment);
    w->group = s(f.tags);
    w->iconpath = s(f.icon);
    w->open = f.open;
    w->key = f.key;
    w->keymod = f.keymod;
    w->iconidx = f.iconidx;
    w->runas = f.runas;
    w->addtohistory = f.hist;
    w->onlyone = f.one;
    w->disabled = f.disabled;
    return w;
}

// A data folder as the launcher leaves it, holding `words` in this order.
void writeDataFolder(TempDataFolder& dir, std::initializer_list<Fields> words) {
    CoreState core(DataFolder::at(dir.path()), dir.fake.platform());
    // First-run keywords are turned off so the folder holds exactly `words` and nothing added by
    // the launcher.
    core.file.setLoadFirstRunKeywords(false);
    core.file.ReadSettings(false);
    for (const Fields& f : words)
        core.store.append(word(f));
    // A fatal assertion in a void helper only returns from the helper; the calling test keeps
    // running with a half-written folder.
    ASSERT_TRUE(core.file.WriteSettings(false).ok());
}

// The keyword sections of a saved settings file, each as its lines.
QStringList keywordSections(const QString& iniPath) {
    QStringList sections;
    bool inWord = false;
    // The file is split on CRLF. Each "[W]" header opens a new section that collects its non-empty
    // lines, and lines under any other header are skipped. Two files can thus be compared by
    // keyword content alone.
    for (const QString& line : QString::fromUtf8(readFile(iniPath)).split(s("\r\n"))) {
        if (line.startsWith(u'[')) {
            inWord = line == u"[W]";
            if (inWord) sections.append(QString());
        } else if (inWord && !line.isEmpty()) {
            sections.last() += line + u'\n';
        }
    }
    return sections;
}

// Every field of every keyword, as the launcher reads the folder.
QStringList storedWords(TempDataFolder& dir) {
    CoreState core(DataFolder::at(dir.path()), dir.fake.platform());
    // Read-only, so reading the folder to inspect it can never rewrite it.
    core.file.setReadOnly(true);
    core.file.ReadSettings(false);
    QStringList out;
    for (const TExeWord* w : core.store.all())
        out << QStringList{w->keywords,
                           w->command,
                           w->path,
                           w->parameters,
                           w->comment,
                           w->group,
                           w->iconpath,
                           QString::number(w->open),
                           QString::number(w->key),
                           QString::number(w->keymod),
                           QString::number(w->iconidx),
                           QString::number(w->runas),
                           QString::number(w->addtohistory),
                           QString::number(w->onlyone),
                           QString::number(w->disabled)}
                   .join(u'|');
    return out;
}

QStringList names(TempDataFolder& dir) {
    QStringList out;
    for (const QString& w : storedWords(dir))
        out << w.section(u'|', 0, 1);
    return out;
}

QStringList data(const TempDataFolder& dir, QStringList args) {
    // Every call names its data folder explicitly, so the child process never touches a default
    // location.
    return QStringList{s("--data"), dir.path()} + args;
}

// Keywords with every field set, odd characters, line breaks, a literal
// "{BR}" and hotkeys.
const std::initializer_list<Fields> kEveryField = {
    {.names = "g,google",
     .command = "https://www.google.com/search?q=$P$",
     .path = "/tmp",
     .comment = "Search Google",
     .tags = "web search",
     .icon = "/usr/share/icons/hicolor/48x48/apps/g.png",
     .open = 2,
     .key = 71,
     .keymod = 6,
     .iconidx = 3},
    {.names = "ünïcödé,código,🚀",
     .command = "/usr/bin/printf",
     .parameters = "a=b; [c] \"q\" \\n 'x' %HOME% $CLIPBOARD$",
     .comment = "line one\nline two",
     .runas = true,
     .hist = false,
     .one = true,
     .disabled = true},
    {.names = "a=b,[x],;semi",
     .command = "echo {BR} stays\r\nsecond line",
     .path = "~/some folder/",
     .tags = "x-y",
     .key = 112,
     .keymod = 0},
    {.names = "spaced name, other", .command = "\"/opt/My App/run\" --flag", .iconidx = -1},
};

} // namespace

TEST(CliKeywords, ExportedFolderImportsIntoAnEmptyOneWithEqualKeywordSections) {
    TempDataFolder from, to;
    writeDataFolder(from, kEveryField);
    writeDataFolder(to, {});
    const QString file = from.root() + s("/keys.exc");

    const CliRun exported = cli(data(from, {s("export"), s("--description"), s("mine"), file}));
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    // The summary counts every keyword exported and names the target file.
    EXPECT_EQ(exported.lines, QStringList{s("exported 4 keywords to ") + file});
    const QByteArray bytes = readFile(file);
    // The export starts with a UTF-8 BOM and a [main] section holding the description.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[main]\r\ndescription=mine\r\n")) << bytes.data();
    // The same folder gives the same bytes: a file in dotfiles diffs cleanly.
    ASSERT_EQ(cli(data(from, {s("export"), s("--description"), s("mine"), file})).code, 0);
    EXPECT_EQ(readFile(file), bytes);

    const CliRun imported = cli(data(to, {s("import"), file}));
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // The import prints one "add" line per keyword in the file's order, then the counts and the
    // settings file it wrote.
    EXPECT_EQ(imported.lines,
              (QStringList{s("add g,google"), s("add ünïcödé,código,🚀"), s("add a=b,[x],;semi"),
                           s("add spaced name, other"),
                           s("4 added, 0 replaced, 0 left alone: ") + to.file(s("lorvanta.ini"))}));
    EXPECT_EQ(keywordSections(to.file(s("lorvanta.ini"))),
              keywordSections(from.file(s("lorvanta.ini"))));
    EXPECT_EQ(keywordSections(to.file(s("lorvanta.ini"))).size(), 4);
    // Comparing every stored field, not just the sections, catches a value that survives writing
    // but is read back differently.
    EXPECT_EQ(storedWords(to), storedWords(from));
    // The rest of the settings file is the settings writer's own.
    EXPECT_TRUE(QString::fromUtf8(readFile(to.file(s("lorvanta.ini")))).contains(s("[Setup]")));
}

TEST(CliKeywords, ExportOnlyTheNamedKeywordsAndTheIncludeChoices) {
    TempDataFolder dir;
    writeDataFolder(dir, kEveryField);
    const QString file = dir.root() + s("/some.exc");
    // Any one name, or the whole list, ignoring case; in the folder's order.
    const CliRun r = cli(data(
        dir, {s("export"), s("--only"), s("A=B,[X],;SEMI"), s("GOOGLE"), s("--no-hotkeys"), file}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(readFile(file));
    EXPECT_EQ(keywordSections(file).size(), 2);
    EXPECT_LT(text.indexOf(s("keywords=g,google")), text.indexOf(s("keywords=a=b,[x],;semi")));
    EXPECT_FALSE(text.contains(s("key="))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("tags=web search")));
    // An exit code of 0 is false here, so the export succeeded while dropping tags and icon paths.
    EXPECT_FALSE(cli(data(dir, {s("export"), s("--only"), s("código"), s("--no-tags"),
                                s("--no-icons"), file}))
                     .code);
    EXPECT_FALSE(QString::fromUtf8(readFile(file)).contains(s("tags=")));
    EXPECT_FALSE(QString::fromUtf8(readFile(file)).contains(s("iconpath=")));

    // A name that matches nothing writes nothing; so does an empty folder.
    const QString none = dir.root() + s("/none.exc");
    // One unknown name fails the whole export with exit 1, and the output file is not created.
    const CliRun missing = cli(data(dir, {s("export"), s("--only"), s("g"), s("nosuch"), none}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(s("no keyword named \"nosuch\"")))
        << missing.err.toStdString();
    TempDataFolder empty;
    writeDataFolder(empty, {});
    EXPECT_EQ(cli(data(empty, {s("export"), none})).code, 1);
    EXPECT_FALSE(QFile::exists(none));

    const QStringList wrong[] = {
        {s("export")},
        {s("export"), s("a"), s("b")},
        {s("export"), s("--only"), file},
        {s("export"), s("--bogus"), file},
        {s("export"), file, s("--description")},
        {s("import")},
        {s("import"), s("a"), s("b")},
        {s("import"), s("--dry-run")},
        {s("import"), s("--bogus"), file},
    };
    const QString help = cli({s("--help")}).lines.join(u'\n');
    for (const char* part : {"export [--only NAME...] [--description TEXT] [--no-tags]",
                             "import [--dry-run] [--replace] FILE|URL", "unless --replace"})
        EXPECT_TRUE(help.contains(s(part))) << part;
    // Every malformed command line exits 2 with the usage text, unlike the failures above, which
    // exit 1.
    for (const QStringList& args : wrong) {
        const CliRun u = cli(data(dir, args));
        EXPECT_EQ(u.code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(u.err.startsWith(s("usage: lorvanta-cli"))) << args.join(u' ').toStdString();
    }
}

// The folder holds g,google and w,wiki; the file g,gl (shares "g"), new1,
// wiki (shares "wiki") and new2, in that order.
class CliImportConflicts : public ::testing::Test {
protected:
    void SetUp() override {
        writeDataFolder(dir, {{.names = "g,google", .command = "old-g"},
                              {.names = "w,wiki", .command = "old-w", .key = 87, .keymod = 2}});
        // The source folder is removed at the end of SetUp, but the exported file lives under
        // `dir`, so it outlives the source.
        TempDataFolder source;
        writeDataFolder(source, {{.names = "g,gl", .command = "new-g"},
                                 {.names = "new1", .command = "n1"},
                                 {.names = "wiki", .command = "new-w", .comment = "fresh"},
                                 {.names = "new2", .command = "n2"}});
        ASSERT_EQ(cli(data(source, {s("export"), file})).code, 0);
    }
    // The dry run's lines, then the import's: the same but for the last.
    void expectDryRunThenImport(const QStringList& options, const QStringList& lines,
                                const QString& counts) {
        // The snapshot proves the dry run wrote nothing. The real import must then print the same
        // lines except the summary.
        const auto before = test::fileSnapshot(dir.root());
        const CliRun dry =
            cli(data(dir, QStringList{s("import"), s("--dry-run")} + options + QStringList{file}));
        ASSERT_EQ(dry.code, 0) << dry.err.toStdString();
        EXPECT_EQ(dry.lines,
                  lines + QStringList{s("dry run: ") + counts + s("; nothing was changed")});
        EXPECT_EQ(test::fileSnapshot(dir.root()), before) << "the dry run wrote";
        const CliRun real = cli(data(dir, QStringList{s("import")} + options + QStringList{file}));
        ASSERT_EQ(real.code, 0) << real.err.toStdString();
        EXPECT_EQ(real.lines, lines + QStringList{counts + s(": ") + dir.file(s("lorvanta.ini"))});
    }
    TempDataFolder dir;
    // `dir` is declared first, so it exists when `file` is built from its root.
    QString file = dir.root() + s("/in.exc");
};

TEST_F(CliImportConflicts, ExistingKeywordsAreLeftAloneByDefault) {
    // By default, a keyword sharing any name with an existing one is kept as it was; the new ones
    // are appended in the file's order.
    expectDryRunThenImport({},
                           {s("add new1"), s("add new2"), s("keep g,google (not replaced by g,gl)"),
                            s("keep w,wiki (not replaced by wiki)")},
                           s("2 added, 0 replaced, 2 left alone"));
    EXPECT_EQ(names(dir),
              (QStringList{s("g,google|old-g"), s("w,wiki|old-w"), s("new1|n1"), s("new2|n2")}));
    // Once in, a second import has nothing to add and writes nothing (the
    // lock's record of who last held the folder aside).
    const QByteArray after = readFile(dir.file(s("lorvanta.ini")));
    // Now every keyword in the file shares a name with the folder, so all four are left alone and
    // the settings file keeps its bytes.
    const CliRun again = cli(data(dir, {s("import"), file}));
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.lines.value(again.lines.size() - 1),
              s("0 added, 0 replaced, 4 left alone: ") + dir.file(s("lorvanta.ini")));
    EXPECT_EQ(readFile(dir.file(s("lorvanta.ini"))), after);
}

TEST_F(CliImportConflicts, ReplaceTakesEveryFieldOfTheImportedKeyword) {
    expectDryRunThenImport({s("--replace")},
                           {s("add new1"), s("add new2"), s("replace g,gl (was g,google)"),
                            s("replace wiki (was w,wiki)")},
                           s("2 added, 2 replaced, 0 left alone"));
    const QStringList words = storedWords(dir);
    ASSERT_EQ(words.size(), 4);
    // In place, with every field of the file's keyword: the hotkey of the
    // old wiki keyword is gone.
    EXPECT_EQ(words[0].section(u'|', 0, 1), s("g,gl|new-g"));
    // key and keymod are -1, so the old hotkey (87 with modifier 2) was not carried over.
    EXPECT_EQ(words[1], s("wiki|new-w|||fresh|||0|-1|-1|0|0|1|0|0"));
    EXPECT_EQ(names(dir).mid(2), (QStringList{s("new1|n1"), s("new2|n2")}));
}

TEST_F(CliImportConflicts, AFileThatDoesNotReadChangesNothingAndNamesTheLine) {
    QByteArray text = readFile(file);
    text.replace("keywords=new1", "this line is no setting");
    writeFile(file, text);
    // The expected line number is one more than the count of line breaks before the bad line.
    const qsizetype line = text.left(text.indexOf("this line")).count('\n') + 1;
    const auto before = test::fileSnapshot(dir.root());
    // The parse error wins over every option, including the dry run: nothing is printed to stdout
    // and nothing changes.
    for (const QStringList& options :
         {QStringList{}, QStringList{s("--replace")}, QStringList{s("--dry-run")}}) {
        const CliRun r = cli(data(dir, QStringList{s("import")} + options + QStringList{file}));
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_EQ(r.err, s("lorvanta-cli: Cannot import \"%1\": line %2: the line is neither a "
                           "section, a setting nor a comment.\n")
                             .arg(file)
                             .arg(line));
    }
    EXPECT_EQ(test::fileSnapshot(dir.root()), before);
}

// The import writes the settings file only where the launcher would find
// it as it left it: not in a folder it has not set up, nor over a damaged
// file or a lone backup, which it first deals with itself.
TEST_F(CliImportConflicts, RefusedWhereTheLauncherMustLookFirstAndWhileItRuns) {
    const QString ini = dir.file(s("lorvanta.ini"));
    const QByteArray saved = readFile(ini);
    // Each case arranges one bad state, checks that both the import and the dry run refuse it,
    // then restores the saved file and removes any backup before the next case.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* says;
    } cases[] = {
        {"no settings file", [&] { QFile::remove(ini); }, "no settings file at "},
        {"lone backup",
         [&] {
             QFile::remove(ini);
             writeFile(dir.file(s("lorvanta.ini.bak")), saved);
         },
         " is missing but its backup "},
        {"damaged", [&] { writeFile(ini, QByteArray("\0\0garbage", 9)); }, " is damaged ("},
    };
    for (const auto& c : cases) {
        c.arrange();
        const auto before = test::fileSnapshot(dir.root());
        for (const QStringList& options : {QStringList{}, QStringList{s("--dry-run")}}) {
            const CliRun r = cli(data(dir, QStringList{s("import")} + options + QStringList{file}));
            EXPECT_EQ(r.code, 1) << c.what;
            EXPECT_TRUE(r.err.contains(s(c.says))) << c.what << ": " << r.err.toStdString();
        }
        EXPECT_EQ(test::fileSnapshot(dir.root()), before) << c.what;
        QFile::remove(dir.file(s("lorvanta.ini.bak")));
        writeFile(ini, saved);
    }

    // A launcher holds the data folder: it would save its keywords over the
    // import, so nothing is written; the dry run only reads and still works.
    const QString runtime = dir.root() + s("/runtime");
    QDir().mkpath(runtime);
    auto launcher = std::make_unique<DataFolderLock>();
    // This test process takes the lock itself, so its own process id is the one the refusal must
    // name.
    ASSERT_EQ(launcher->take(dir.path(), runtime), DataFolderLock::Result::Held);
    const auto before = test::fileSnapshot(dir.root());
    const CliRun refused = cli(data(dir, {s("import"), file}));
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.lines.isEmpty());
    EXPECT_TRUE(refused.err.startsWith(s("lorvanta-cli: the data folder ") + dir.path() +
                                       s(" is in use by a running Lorvanta (process ") +
                                       QString::number(QCoreApplication::applicationPid()) +
                                       s("), which would save its own keywords over the import; "
                                         "nothing was imported.")))
        << refused.err.toStdString();
    // The dry run only reads, so it still works while the folder is locked.
    EXPECT_EQ(cli(data(dir, {s("import"), s("--dry-run"), file})).code, 0);
    EXPECT_EQ(test::fileSnapshot(dir.root()), before);
    // Once it has gone, the import goes ahead, and lets go of the folder.
    launcher.reset();
    EXPECT_EQ(cli(data(dir, {s("import"), file})).code, 0);
    EXPECT_EQ(names(dir).size(), 4);
    DataFolderLock next;
    // The lock can be taken again, so the cli released the folder after its import.
    EXPECT_EQ(next.take(dir.path(), runtime), DataFolderLock::Result::Held);
}

TEST(CliKeywords, ImportFromAnAddressOfALocalServer) {
    TempDataFolder source, dir;
    writeDataFolder(source, {{.names = "d,docs", .command = "https://example.org/docs"}});
    const QString file = source.root() + s("/k.exc");
    ASSERT_EQ(cli(data(source, {s("export"), file})).code, 0);
    writeDataFolder(dir, {});

    HttpTestServer server;
    HttpTestServer::Route keys;
    keys.body = readFile(file);
    server.route("/keys.exc", keys);
    HttpTestServer::Route moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers = {{"Location", "/keys.exc"}};
    // /moved answers 302 pointing at /keys.exc, so following the redirect serves the exported
    // file.
    server.route("/moved", moved);
    HttpTestServer::Route page;
    page.body = "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n";
    server.route("/page.html", page);

    // Failures name the address and the reason, and leave nothing behind:
    // no keyword, no work file.
    const auto before = test::fileSnapshot(dir.root());
    const struct {
        QByteArray path;
        const char* says;
    } failures[] = {{"/missing.exc", "404"}, {"/page.html", "line 1"}};
    for (const auto& f : failures) {
        for (const QStringList& options : {QStringList{}, QStringList{s("--dry-run")}}) {
            const CliRun r = cli(
                data(dir, QStringList{s("import")} + options + QStringList{server.url(f.path)}));
            EXPECT_EQ(r.code, 1) << f.path.data();
            EXPECT_TRUE(r.err.contains(server.url(f.path))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(s(f.says))) << r.err.toStdString();
        }
    }
    EXPECT_EQ(test::fileSnapshot(dir.root()), before);

    const CliRun dry = cli(data(dir, {s("import"), s("--dry-run"), server.url("/moved")}));
    EXPECT_EQ(dry.code, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.lines,
              (QStringList{s("add d,docs"), s("dry run: 1 added, 0 replaced, 0 left alone; nothing "
                                              "was changed")}));
    EXPECT_EQ(test::fileSnapshot(dir.root()), before);
    // The dry run through /moved fetched the file exactly once, so the redirect was followed and
    // nothing was fetched twice.
    EXPECT_EQ(server.hits("/keys.exc"), 1);

    const CliRun real = cli(data(dir, {s("import"), server.url("/keys.exc")}));
    EXPECT_EQ(real.code, 0) << real.err.toStdString();
    EXPECT_EQ(names(dir), QStringList{s("d,docs|https://example.org/docs")});
    EXPECT_EQ(keywordSections(dir.file(s("lorvanta.ini"))),
              keywordSections(source.file(s("lorvanta.ini"))));
    // The downloaded copy is removed once the import finishes.
    EXPECT_FALSE(QFile::exists(dir.file(s("impkeys.tmp"))));
}
