/*
 * Tests the Linux launcher end to end against throwaway programs: shell-style splitting of typed
 * text, expansion of desktop-entry Exec lines, how shellExecute finds programs, entries, default
 * applications and terminals and which result code each failure gives, plus runAndCapture and
 * fetchUrlText. LauncherTest points every XDG folder and $PATH below a fresh temporary root, so
 * the only programs found are "recorders" that this file writes. A test builds a request, calls
 * shellExecute, then calls ran() to wait for the recorder's output file and read back the
 * arguments and working folder it saw. RealLaunches puts the real launcher into an engine whose
 * other services are fakes, so that typed keywords travel the whole way to a program. Capture and
 * fetch results arrive through callbacks, which the tests wait for and count.
 */
#include "enginefixture.h"
#include "platform/linux/desktopfile.h"
#include "platform/linux/linuxlauncher.h"
#include "platform/linux/mimeapps.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace lorvanta::platform;
using lorvanta::test::EnvGuard;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

// Gives read, write and execute to the owner and read and execute to the group; every other
// permission bit is cleared.
void makeExecutable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);
}

// Only these four fields are set; action and show keep their defaults, and tests that need them
// change the returned copy.
LaunchRequest launchRequest(const QString& file, const QString& parameters = {},
                            const QString& folder = {}, bool elevated = false) {
    LaunchRequest r;
    r.file = file;
    r.parameters = parameters;
    r.folder = folder;
    r.elevated = elevated;
    return r;
}

// What a recording program saw: its arguments and working folder.
struct Recorded {
    // One entry per argument, in order; an empty argument comes back as an empty string because
    // the recorder prints an empty line for it.
    QStringList args;
    // Comes from `pwd -P`, so it is the physical path with symlinks resolved, and tests compare it
    // with canonical paths.
    QString cwd;
};

// A data folder holding only the system's MIME database, for the whole run:
// type detection needs it, and it must not bring the system's applications.
QString mimeOnlyDataFolder() {
    // A function-local static, so the folder is built once per process and every later useRoot in
    // every test reuses it.
    static const QString folder = [] {
        const QString root = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/mime-only");
        QDir().mkpath(root);
        const QString dirs =
            qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
        // SkipEmptyParts drops the empty pieces left by "::" or a trailing colon; an empty piece
        // would otherwise be tested as "/mime".
        for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
            if (QFileInfo(dir + QStringLiteral("/mime")).isDir()) {
                QFile::link(dir + QStringLiteral("/mime"), root + QStringLiteral("/mime"));
                // Only the first data folder that has a mime folder is linked, because earlier
                // entries in XDG_DATA_DIRS take precedence. If no folder has one, the root stays
                // empty.
                break;
            }
        }
        return root;
    }();
    return folder;
}

// Every test gets its own XDG folders and a $PATH holding only its own
// programs, so that nothing installed here (xdg-open, pkexec, terminals)
// takes part.
class LauncherTest : public ::testing::Test {
protected:
    // Starts every test with no current desktop and no $TERMINAL. The EnvGuards in env_ are
    // declared before the other members, so they record the original values before this body runs
    // and are destroyed last, putting those values back.
    LauncherTest() {
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("TERMINAL");
        useRoot(tmp_.path());
    }

    // Points the XDG folders and $PATH below `root`.
    void useRoot(const QString& root) {
        // Must be set first, because path() and every call below build their paths on root_.
        root_ = root;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(s("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(s("data"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(s("sysconfig"))));
        // sysdata comes first for the test's own entries; the MIME-only folder after it makes type
        // detection work without exposing any installed application.
        qputenv("XDG_DATA_DIRS",
                QFile::encodeName(path(s("sysdata")) + u':' + mimeOnlyDataFolder()));
        // $PATH holds nothing but this root's bin folder, so a program is found only if a test
        // wrote it there. That is also why each recorder script resets PATH for its own tools.
        qputenv("PATH", QFile::encodeName(path(s("bin"))));
        // sysconfig itself is not created here; tests that use it write their files into it
        // directly.
        for (const char* sub :
             {"bin", "out", "config", "data/applications", "sysdata/applications"})
            QDir().mkpath(path(QString::fromLatin1(sub)));
    }

    // Plain string joining with no normalisation, so `relative` may hold subfolders, and `..`
    // stays in the path as written.
    QString path(const QString& relative) const { return root_ + u'/' + relative; }

    // A program that records its arguments and folder under out/NAME; it is
    // written to bin/NAME unless `where` says otherwise.
    QString recorder(const QString& name, const QString& where = {}) {
        // By default the script goes into bin, which puts it on $PATH under NAME. A different
        // `where` still writes its output to out/NAME, so ran() finds it by that name.
        const QString file = where.isEmpty() ? path(u"bin/" + name) : where;
        const QByteArray out = QFile::encodeName(path(u"out/" + name));
        // The script writes to NAME.tmp and then renames it, so out/NAME appears only when it is
        // complete. ran() starts reading as soon as the file exists, so it never sees half the
        // output. An argument that contains a newline would come back as two lines.
        writeFile(file,
                  "#!/bin/sh\nPATH=/usr/bin:/bin\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                  "done; printf 'cwd=%s\\n' \"$(pwd -P)\"; } > '" +
                      out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
        // Without the execute bits the launcher treats the file as a document rather than a
        // program, as the `docs/binary` case of FailuresGiveTheirResultCodes shows.
        makeExecutable(file);
        return file;
    }

    // Waits for the recorder NAME to have run once.
    Recorded ran(const QString& name) {
        // Worked example: a run with the single argument "x" in /h writes "x\ncwd=/h\n". Splitting
        // gives ["x", "cwd=/h", ""]; the trailing empty piece is dropped, the cwd line becomes
        // "/h", and the args are ["x"].
        const QString file = path(u"out/" + name);
        // Failing to appear is reported as a test failure and not as an exception, so the function
        // still goes on to parse whatever can be read.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }))
            << "never ran: " << name.toStdString();
        QStringList lines = QString::fromUtf8(readFile(file)).split(u'\n');
        lines.removeLast(); // after the last line end
        Recorded run;
        if (!lines.isEmpty() && lines.last().startsWith(u"cwd="))
            run.cwd = lines.takeLast().sliced(4);
        run.args = lines;
        // Removing the output means a later call for the same recorder waits for a fresh run. It
        // also lets tests prove that a recorder did not run again by checking that out/NAME does
        // not exist.
        QFile::remove(file);
        return run;
    }

    void entry(const QString& relative, const QString& body) {
        // Every entry gets Type=Application ahead of the caller's lines; the body supplies Exec,
        // Path, Actions and the rest.
        writeFile(path(relative), "[Desktop Entry]\nType=Application\n" + body.toUtf8());
    }

    QString canonical(const QString& relative) const {
        // canonicalFilePath resolves symlinks so the result matches the recorder's `pwd -P`. It is
        // empty when the path does not exist.
        return QFileInfo(path(relative)).canonicalFilePath();
    }

    // Declared before tmp_ and root_, so these are constructed before the constructor body changes
    // the environment. Seven guards cover the seven variables that the fixture and its tests
    // change.
    EnvGuard env_[7]{
        EnvGuard("XDG_CONFIG_HOME"), EnvGuard("XDG_DATA_HOME"), EnvGuard("XDG_CONFIG_DIRS"),
        EnvGuard("XDG_DATA_DIRS"),   EnvGuard("PATH"),          EnvGuard("XDG_CURRENT_DESKTOP"),
        EnvGuard("TERMINAL")};
    // A new temporary folder for each test; DefaultApplication and terminal tests put a separate
    // root below it for each case.
    QTemporaryDir tmp_;
    QString root_;
    LinuxLauncher launcher_;
};

// The launcher's logic on the real desktop launcher, the rest faked.
struct RealLaunches {
    // The platform takes sixteen services in a fixed order. Every one comes from the fixture's
    // fakes except the fifth, which is the real launcher under test. The members are initialised
    // in declaration order, f before fake, platform and engine, so the references taken here are
    // already valid.
    explicit RealLaunches(Launcher& launcher)
        : platform{fake.environment, fake.dialogs, fake.shell,     fake.process,
                   launcher,         fake.system,  fake.focus,     fake.hotkeys,
                   fake.keys,        fake.sound,   fake.keySender, fake.mixer,
                   fake.media,       fake.pointer, fake.drive,     fake.windows},
          engine(f.core, f.folder, platform, f.host, f.expansion, f.services, f.scheduler, f.clock,
                 f.random) {}
    // Returns what DoExecute returned, but only after running the scheduler, so work that the
    // execution queued, such as the launch itself, has happened before the test looks for a
    // recorder's output.
    bool enter(const QString& input) {
        f.host.input = input;
        const bool r = engine.execution.DoExecute(input);
        f.scheduler.run();
        return r;
    }
    lorvanta::test::EngineFixture f;
    Platform& fake = f.dir.fake.platform();
    Platform platform;
    lorvanta::Engine engine;
};

TEST(CommandLine, SplitsLikeAShell) {
    const struct {
        const char* text;
        QStringList args;
    } cases[] = {
        {"", {}},
        {"  one   two\tthree ", {s("one"), s("two"), s("three")}},
        {"\"two words\" 'single quoted'", {s("two words"), s("single quoted")}},
        {"back\\ slash \\\"bare\\\"", {s("back slash"), s("\"bare\"")}},
        {"\"say \\\"hi\\\" \\$HOME \\x\"", {s("say \"hi\" $HOME \\x")}},
        {"'no \\escapes \"here'", {s("no \\escapes \"here")}},
        {"\"\" '' x\"y\"'z'", {QString(), QString(), s("xyz")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(s(c.text)), c.args) << c.text;
}

// Typed text is split too: an apostrophe inside a word and a quote that is
// never closed are the user's characters, not quoting.
TEST(CommandLine, ApostrophesAndLoneQuotesAreText) {
    // These cases pin down where a quote acts as quoting: at the start of a word or after "=", and
    // only when a closing quote follows. An apostrophe between letters and an unclosed quote stay
    // in the word as typed.
    const struct {
        const char* text;
        QStringList args;
    } cases[] = {
        {"don't stop", {s("don't"), s("stop")}},
        {"it's Bob's turn", {s("it's"), s("Bob's"), s("turn")}},
        {"'open and more", {s("'open"), s("and"), s("more")}},
        {"say \"hi there", {s("say"), s("\"hi"), s("there")}},
        {"I'm 'quoted words'", {s("I'm"), s("quoted words")}},
        {"--name='a b' x", {s("--name=a b"), s("x")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(s(c.text)), c.args) << c.text;
}

// A keyword's program gets the typed words as the user wrote them.
TEST_F(LauncherTest, TypedWordsReachTheProgramAsWritten) {
    RealLaunches real(launcher_);
    // The keyword's command is the recorder's absolute path, so the words typed after "say" are
    // the only arguments.
    real.f.keyword("say", qPrintable(recorder(s("speak"))));
    EXPECT_TRUE(real.enter(s("say don't stop, it's late")));
    // The comma stays part of its word and both apostrophes survive, which matches the splitting
    // rules checked above.
    EXPECT_EQ(ran(s("speak")).args, (QStringList{s("don't"), s("stop,"), s("it's"), s("late")}));
}

TEST(DesktopExec, FieldCodesExpandAsTheDesktopEntryRulesSay) {
    // file, name and icon are what %k, %c and %i expand to in the cases below.
    DesktopFile entry;
    entry.file = s("/apps/viewer.desktop");
    entry.name = s("My Viewer");
    entry.icon = s("viewer-icon");
    // Two items, the first containing a space, so the cases can show whether items are passed
    // together or one per command.
    const QStringList two{s("/a 1"), s("/b")};
    // Worked cases: %F puts all items into one command, while %f gives one command per item, so
    // "view %f" with two items makes two commands. An Exec with no field code still has the items
    // appended. %U and %u with no items vanish. %i becomes two arguments, "--icon" and the icon.
    // The deprecated codes %d, %D, %n, %N, %v and %m expand to nothing, which leaves one empty
    // argument where they formed a word.
    const struct {
        const char* exec;
        QStringList items;
        QList<QStringList> commands;
    } cases[] = {
        {"view %F", two, {{s("view"), s("/a 1"), s("/b")}}},
        {"view %U --end", {}, {{s("view"), s("--end")}}},
        {"view %f", two, {{s("view"), s("/a 1")}, {s("view"), s("/b")}}},
        {"view %u", {}, {{s("view")}}},
        {"view", two, {{s("view"), s("/a 1"), s("/b")}}},
        {"view %i %c %k",
         {},
         {{s("view"), s("--icon"), s("viewer-icon"), s("My Viewer"), s("/apps/viewer.desktop")}}},
        {"view --file=%f 100%% %d%D%n%N%v%m",
         {s("/x")},
         {{s("view"), s("--file=/x"), s("100%"), QString()}}},
        // Only a letter makes a field code: other percent signs are text.
        {"view 100% %1 \"50%%\"", {}, {{s("view"), s("100%"), s("%1"), s("50%")}}},
        {"\"/opt/my app/run\" \"a \\\"q\\\"\" \"back\\\\slash\"",
         {},
         {{s("/opt/my app/run"), s("a \"q\""), s("back\\slash")}}},
    };
    for (const auto& c : cases) {
        // The same entry is reused, and only exec changes from case to case.
        entry.exec = s(c.exec);
        EXPECT_EQ(execCommands(entry, c.items), c.commands) << c.exec;
    }
}

TEST_F(LauncherTest, ProgramGetsItsArgumentVectorAndFolder) {
    // One string holds every kind of quoting: 'it''s' is two single-quoted pieces joined into
    // "its", and "" at the end becomes an empty last argument.
    const QString program = recorder(s("prog"));
    QDir().mkpath(path(s("work")));
    ASSERT_EQ(launcher_.shellExecute(launchRequest(
                  program, s("one \"two words\" 'it''s' back\\ slash \"\""), path(s("work")))),
              result::Started);
    const Recorded run = ran(s("prog"));
    EXPECT_EQ(run.args,
              (QStringList{s("one"), s("two words"), s("its"), s("back slash"), QString()}));
    // Compared with the canonical path because the recorder reports `pwd -P`.
    EXPECT_EQ(run.cwd, canonical(s("work")));
}

// Three ways of naming a program: a bare name found on $PATH (bin), a leading ~ expanded to the
// real home folder, and ./ resolved against the request's folder rather than the test process's
// own folder.
TEST_F(LauncherTest, ProgramsAreFoundByPathHomeAndSearchPath) {
    recorder(s("onpath"));
    QDir().mkpath(QDir::homePath() + s("/tools"));
    recorder(s("inhome"), QDir::homePath() + s("/tools/inhome"));
    QDir().mkpath(path(s("rel")));
    recorder(s("relative"), path(s("rel/relative")));
    const struct {
        QString file, folder, recorder;
    } cases[] = {
        {s("onpath"), {}, s("onpath")},
        {s("~/tools/inhome"), {}, s("inhome")},
        {s("./relative"), path(s("rel")), s("relative")},
    };
    for (const auto& c : cases) {
        // Each recorder is looked up by its own name in ran(), so a program found at the wrong
        // place would show up as "never ran".
        EXPECT_EQ(launcher_.shellExecute(launchRequest(c.file, s("x"), c.folder)), result::Started)
            << c.file.toStdString();
        EXPECT_EQ(ran(c.recorder).args, QStringList{s("x")});
    }
}

// An empty folder, a folder that does not exist and "~" all end up in the home folder, compared as
// its canonical path.
TEST_F(LauncherTest, WorkingFolderDefaultsToHome) {
    const QString program = recorder(s("where"));
    const struct {
        QString folder, cwd;
    } cases[] = {
        {QString(), QDir(QDir::homePath()).canonicalPath()},
        {path(s("no/such/folder")), QDir(QDir::homePath()).canonicalPath()},
        {s("~"), QDir(QDir::homePath()).canonicalPath()},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(launcher_.shellExecute(launchRequest(program, {}, c.folder)), result::Started);
        EXPECT_EQ(ran(s("where")).cwd, c.cwd) << c.folder.toStdString();
    }
}

// Builds one file for each way of failing: a plain document, a copy of /usr/bin/true with its
// execute bits removed, a file of unknown content, and two entries whose programs cannot be found.
// prog is created so that trying.desktop's Exec would resolve and only its TryExec fails.
TEST_F(LauncherTest, FailuresGiveTheirResultCodes) {
    writeFile(path(s("docs/plain.file")), "x");
    QFile::copy(s("/usr/bin/true"), path(s("docs/binary")));
    QFile::setPermissions(path(s("docs/binary")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(path(s("docs/unknown.lvq")), "\x01\x02\x03\x04");
    entry(s("docs/trying.desktop"), s("Exec=prog\nTryExec=not-installed-anywhere\n"));
    entry(s("docs/noprog.desktop"), s("Exec=not-installed-anywhere %f\n"));
    recorder(s("prog"));

    // A missing file in an existing folder gives FileNotFound, and a missing folder or a path
    // below a regular file gives PathNotFound. A non-executable binary gives AccessDenied. Unknown
    // content and an unknown scheme give NoApplication, since there is no xdg-open on $PATH here.
    // Both entries fail with FileNotFound: one through TryExec, one through Exec.
    const struct {
        QString file;
        bool elevated;
        int code;
    } cases[] = {
        {path(s("docs/missing.txt")), false, result::FileNotFound},
        {s("no-such-program-here"), false, result::FileNotFound},
        {path(s("gone/missing.txt")), false, result::PathNotFound},
        {path(s("docs/plain.file/below")), false, result::PathNotFound},
        {path(s("docs/binary")), false, result::AccessDenied},
        {path(s("bin/prog")), true, result::AccessDenied}, // no pkexec on $PATH
        {path(s("docs/unknown.lvq")), false, result::NoApplication},
        {s("lorvanta-test-scheme://somewhere"), false, result::NoApplication},
        {path(s("docs/trying.desktop")), false, result::FileNotFound},
        {path(s("docs/noprog.desktop")), false, result::FileNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher_.shellExecute(launchRequest(c.file, {}, {}, c.elevated)), c.code)
            << c.file.toStdString();
    }
}

TEST_F(LauncherTest, UnreadableDocumentIsAccessDenied) {
    // Permission bits do not stop the root user from reading, so this check only means something
    // for other users.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeFile(path(s("secret.txt")), "x");
    // Write permission only, so the file exists but cannot be read.
    QFile::setPermissions(path(s("secret.txt")), QFileDevice::WriteOwner);
    EXPECT_EQ(launcher_.shellExecute(launchRequest(path(s("secret.txt")))), result::AccessDenied);
}

TEST_F(LauncherTest, ElevatedProgramRunsThroughPkexecButNeverAnEntry) {
    // A recorder named pkexec on $PATH receives the elevated command instead of a real one.
    recorder(s("pkexec"));
    const QString program = recorder(s("prog"));
    ASSERT_EQ(launcher_.shellExecute(launchRequest(program, s("--flag 'a b'"), {}, true)),
              result::Started);
    // pkexec gets the program's absolute path first, followed by the request's parameters split
    // into separate arguments.
    EXPECT_EQ(ran(s("pkexec")).args, (QStringList{program, s("--flag"), s("a b")}));

    // A desktop entry runs by its own Exec line, as the user.
    entry(s("apps/prog.desktop"), s("Exec=prog --entry\n"));
    // The elevated flag is also set here; the checks below show that it is ignored for a desktop
    // entry.
    ASSERT_EQ(launcher_.shellExecute(launchRequest(path(s("apps/prog.desktop")), {}, {}, true)),
              result::Started);
    EXPECT_EQ(ran(s("prog")).args, QStringList{s("--entry")});
    // ran("pkexec") deleted the earlier output, so its absence shows that the entry's launch did
    // not pass through pkexec.
    EXPECT_FALSE(QFileInfo::exists(path(s("out/pkexec"))));
}

// A desktop action ("New Private Window") runs its own Exec line, with the
// entry's parameters and folder; an action the entry does not have runs nothing.
TEST_F(LauncherTest, ADesktopActionRunsItsOwnCommand) {
    recorder(s("prog"));
    QDir().mkpath(path(s("work")));
    // The entry has a main Exec, an "extra" action listed in Actions, and an "unnamed" action
    // group that Actions does not list.
    entry(s("apps/prog.desktop"),
          s("Exec=prog --main %f\nPath=") + path(s("work")) +
              s("\nActions=extra;\n\n[Desktop Action extra]\nName=Extra\nExec=prog --extra %f\n"
                "\n[Desktop Action unnamed]\nName=Not in Actions\nExec=prog --unnamed\n"));
    const QString file = path(s("apps/prog.desktop"));
    LaunchRequest request = launchRequest(file, s("doc.txt"));
    // The action's own Exec is used, with %f filled from the request's parameters and the folder
    // taken from the entry's Path.
    request.action = s("extra");
    ASSERT_EQ(launcher_.shellExecute(request), result::Started);
    const Recorded extra = ran(s("prog"));
    EXPECT_EQ(extra.args, (QStringList{s("--extra"), s("doc.txt")}));
    EXPECT_EQ(extra.cwd, canonical(s("work")));

    // An empty action falls back to the main Exec line.
    request.action.clear();
    ASSERT_EQ(launcher_.shellExecute(request), result::Started);
    EXPECT_EQ(ran(s("prog")).args, (QStringList{s("--main"), s("doc.txt")}));

    // A group that Actions does not list counts as missing, just like an action with no group at
    // all.
    for (const char* other : {"unnamed", "missing"}) {
        request.action = s(other);
        EXPECT_EQ(launcher_.shellExecute(request), result::NoApplication) << other;
    }
    // ran() removed the earlier output, so its absence shows that neither rejected action started
    // prog.
    EXPECT_FALSE(QFileInfo::exists(path(s("out/prog"))));
}

// Defaults come from config/mimeapps.list; the entries are split between the user's data folder
// and the system data folder, and both are found.
TEST_F(LauncherTest, DocumentsFoldersAndUrlsOpenInTheirDefaultApplications) {
    recorder(s("editor"));
    recorder(s("files"));
    recorder(s("mail"));
    entry(s("data/applications/editor.desktop"), s("Exec=editor --edit %f\n"));
    entry(s("data/applications/files.desktop"), s("Exec=files %U\n"));
    entry(s("sysdata/applications/mail.desktop"), s("Exec=mail --compose %u\n"));
    writeFile(path(s("config/mimeapps.list")),
              "[Default Applications]\ntext/plain=editor.desktop\ninode/directory=files.desktop;\n"
              "x-scheme-handler/mailto=mail.desktop\n");
    writeFile(path(s("docs/notes.txt")), "some notes\n");
    // A Type=Link entry carries a URL instead of a command; opening it goes through the URL's
    // scheme handler.
    writeFile(path(s("docs/write.desktop")),
              "[Desktop Entry]\nType=Link\nURL=mailto:me@example.org\n");

    const struct {
        QString file, recorder;
        QStringList args;
    } cases[] = {
        {path(s("docs/notes.txt")), s("editor"), {s("--edit"), path(s("docs/notes.txt"))}},
        {QUrl::fromLocalFile(path(s("docs/notes.txt"))).toString(),
         s("editor"),
         {s("--edit"), path(s("docs/notes.txt"))}},
        {path(s("docs")), s("files"), {path(s("docs"))}},
        {s("mailto:someone@example.org"),
         s("mail"),
         {s("--compose"), s("mailto:someone@example.org")}},
        {path(s("docs/write.desktop")), s("mail"), {s("--compose"), s("mailto:me@example.org")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher_.shellExecute(launchRequest(c.file)), result::Started)
            << c.file.toStdString();
        EXPECT_EQ(ran(c.recorder).args, c.args) << c.file.toStdString();
    }
}

TEST_F(LauncherTest, XdgOpenIsTheLastResort) {
    // No default applications are set up, so files and URLs with no handler fall through to this
    // recorder. Without it, FailuresGiveTheirResultCodes gets NoApplication for the same inputs.
    recorder(s("xdg-open"));
    writeFile(path(s("docs/unknown.lvq")), "\x01\x02\x03\x04");
    const QString url = s("lorvanta-test-scheme://somewhere/x");
    for (const QString& target : {path(s("docs/unknown.lvq")), url}) {
        EXPECT_EQ(launcher_.shellExecute(launchRequest(target)), result::Started);
        // The target is passed on unchanged as the only argument.
        EXPECT_EQ(ran(s("xdg-open")).args, QStringList{target});
    }
}

// Which entry wins for text/plain, given the files of each case.
// covers: mimeapps.list | an id such as `../../x.desktop` led outside the applications folders
TEST_F(LauncherTest, DefaultApplicationFollowsTheMimeApplicationsRules) {
    // The body has no Type line, unlike the ones entry() writes; the cases check only which file
    // wins, not the contents.
    const QString app = s("[Desktop Entry]\nExec=app %f\n");
    struct File {
        const char* path;
        QString body;
    };
    // Each case lists the files that exist; winner is the path after "/applications/", or empty
    // when nothing should be found.
    const struct {
        const char* name;
        std::vector<File> files;
        const char* winner;
    } cases[] = {
        {"the user's default beats the system's",
         {{"config/mimeapps.list", s("[Default Applications]\ntext/plain=mine.desktop\n")},
          {"sysdata/applications/mimeapps.list",
           s("[Default Applications]\ntext/plain=theirs.desktop\n")},
          {"data/applications/mine.desktop", app},
          {"sysdata/applications/theirs.desktop", app}},
         "mine.desktop"},
        {"a default that is not installed gives way to the next",
         {{"config/mimeapps.list",
           s("[Default Applications]\ntext/plain=gone.desktop;next.desktop\n")},
          {"data/applications/next.desktop", app}},
         "next.desktop"},
        {"an added association without a default",
         {{"sysconfig/mimeapps.list", s("[Added Associations]\ntext/plain=added.desktop;\n")},
          {"data/applications/added.desktop", app}},
         "added.desktop"},
        {"a removed association hides what less important files add",
         {{"config/mimeapps.list", s("[Removed Associations]\ntext/plain=added.desktop\n")},
          {"sysconfig/mimeapps.list",
           s("[Added Associations]\ntext/plain=added.desktop;other.desktop\n")},
          {"data/applications/added.desktop", app},
          {"data/applications/other.desktop", app}},
         "other.desktop"},
        {"an entry that lists the type itself",
         {{"sysdata/applications/self.desktop", app + s("MimeType=image/png;text/plain;\n")}},
         "self.desktop"},
        {"a removal hides an entry that lists the type itself",
         {{"config/mimeapps.list", s("[Removed Associations]\ntext/plain=self.desktop;\n")},
          {"sysdata/applications/self.desktop", app + s("MimeType=text/plain;\n")}},
         ""},
        {"ids name subfolders with dashes",
         {{"config/mimeapps.list", s("[Default Applications]\ntext/plain=vendor-tool.desktop\n")},
          {"sysdata/applications/vendor/tool.desktop", app}},
         "vendor/tool.desktop"},
        {"a hidden entry masks the system's entry of the same id",
         {{"config/mimeapps.list",
           s("[Default Applications]\ntext/plain=masked.desktop;fallback.desktop\n")},
          {"data/applications/masked.desktop", app + s("Hidden=true\n")},
          {"sysdata/applications/masked.desktop", app},
          {"sysdata/applications/fallback.desktop", app}},
         "fallback.desktop"},
        {"entries whose programs are missing do not count",
         {{"config/mimeapps.list",
           s("[Default Applications]\ntext/plain=tries.desktop;broken.desktop;ok.desktop\n")},
          {"data/applications/tries.desktop", app + s("TryExec=not-installed-anywhere\n")},
          {"data/applications/broken.desktop", s("[Desktop Entry]\nExec=not-installed-anywhere\n")},
          {"data/applications/ok.desktop", app}},
         "ok.desktop"},
        {"an id that is a path leads nowhere outside the applications folders",
         {{"config/mimeapps.list",
           s("[Default Applications]\ntext/plain=../../outside.desktop;x-..-..-outside.desktop;"
             "ok.desktop\n")},
          {"outside.desktop", app},
          {"data/applications/ok.desktop", app}},
         "ok.desktop"},
        {"the desktop's own list comes first",
         {{"config/lorvanta-mimeapps.list", s("[Default Applications]\ntext/plain=desk.desktop\n")},
          {"config/mimeapps.list", s("[Default Applications]\ntext/plain=mine.desktop\n")},
          {"data/applications/desk.desktop", app},
          {"data/applications/mine.desktop", app}},
         "desk.desktop"},
    };
    // With this value, config/lorvanta-mimeapps.list is read before config/mimeapps.list, because
    // the mime-apps rules name the desktop-specific file after a lowercased desktop name from
    // XDG_CURRENT_DESKTOP.
    qputenv("XDG_CURRENT_DESKTOP", "Other:Lorvanta");
    int n = 0;
    for (const auto& c : cases) {
        // A fresh root for each case (case1, case2, …), so no case sees another's files.
        useRoot(tmp_.path() + QStringLiteral("/case%1").arg(++n));
        // Gives each case's app entries a program on $PATH, so only a missing TryExec or Exec
        // program rules an entry out.
        recorder(s("app"));
        for (const File& f : c.files)
            writeFile(path(QString::fromLatin1(f.path)), f.body.toUtf8());
        const auto found = defaultApplication({{s("text/plain")}});
        // The section after the last "/applications/" keeps subfolders, so an entry at
        // vendor/tool.desktop is reported as "vendor/tool.desktop".
        EXPECT_EQ(found ? found->file.section(s("/applications/"), -1) : QString(),
                  QString::fromLatin1(c.winner))
            << c.name;
    }
}

// Only text/plain has a default. The C source file opens with it because its type derives from
// text/plain in the shared MIME database.
TEST_F(LauncherTest, DerivedTypesUseTheirParentsDefault) {
    recorder(s("editor"));
    entry(s("data/applications/editor.desktop"), s("Exec=editor %f\n"));
    writeFile(path(s("config/mimeapps.list")),
              "[Default Applications]\ntext/plain=editor.desktop\n");
    writeFile(path(s("src/main.c")), "int main(void) { return 0; }\n");
    ASSERT_EQ(launcher_.shellExecute(launchRequest(path(s("src/main.c")))), result::Started);
    EXPECT_EQ(ran(s("editor")).args, QStringList{path(s("src/main.c"))});
}

TEST_F(LauncherTest, DesktopEntryRunsItsExecInItsPath) {
    recorder(s("viewer"));
    QDir().mkpath(path(s("work")));
    // One Exec line uses %c, %i, %k inside "--file=", %F and an escaped percent sign.
    entry(s("apps/viewer.desktop"), s("Name=Viewer App\nIcon=viewer-icon\nPath=") +
                                        path(s("work")) +
                                        s("\nExec=viewer --name %c %i --file=%k %F 100%%\n"));
    ASSERT_EQ(launcher_.shellExecute(launchRequest(path(s("apps/viewer.desktop")), s("a 'b c'"))),
              result::Started);
    const Recorded run = ran(s("viewer"));
    // %F receives the parameters "a 'b c'" split into two items, and "100%%" comes out as "100%".
    // The Path key sets the working folder.
    EXPECT_EQ(run.args, (QStringList{s("--name"), s("Viewer App"), s("--icon"), s("viewer-icon"),
                                     s("--file=") + path(s("apps/viewer.desktop")), s("a"),
                                     s("b c"), s("100%")}));
    EXPECT_EQ(run.cwd, canonical(s("work")));
}

TEST_F(LauncherTest, InstalledDesktopEntryStartsByItsId) {
    recorder(s("tool"));
    entry(s("sysdata/applications/vendor/tool.desktop"), s("Exec=tool --from-id\n"));
    // The id's dash stands for the vendor subfolder under sysdata/applications.
    ASSERT_EQ(launcher_.shellExecute(launchRequest(s("vendor-tool.desktop"))), result::Started);
    EXPECT_EQ(ran(s("tool")).args, QStringList{s("--from-id")});
}

TEST_F(LauncherTest, TerminalEntriesRunInTheTerminalUnlessHidden) {
    // Two recorders: term plays the terminal, and console is the program the entry runs.
    recorder(s("term"));
    const QString shell = recorder(s("console"));
    entry(s("apps/console.desktop"), s("Terminal=true\nExec=console --x %u\n"));
    qputenv("TERMINAL", "term");
    ASSERT_EQ(launcher_.shellExecute(launchRequest(path(s("apps/console.desktop")), s("y"))),
              result::Started);
    // The terminal named by $TERMINAL gets "-e", then the console program's absolute path as
    // resolved from $PATH, then the Exec arguments, with %u replaced by the parameter.
    EXPECT_EQ(ran(s("term")).args, (QStringList{s("-e"), shell, s("--x"), s("y")}));

    // Hidden runs the console program without any window, so without its terminal.
    LaunchRequest hidden = launchRequest(path(s("apps/console.desktop")), s("z"));
    hidden.show = ShowCommand::Hidden;
    ASSERT_EQ(launcher_.shellExecute(hidden), result::Started);
    EXPECT_EQ(ran(s("console")).args, (QStringList{s("--x"), s("z")}));
    // ran("term") removed the earlier output, so its absence shows that the hidden launch bypassed
    // the terminal.
    EXPECT_FALSE(QFileInfo::exists(path(s("out/term"))));

    // With no $TERMINAL and no known terminal on $PATH, a terminal entry cannot run.
    qunsetenv("TERMINAL");
    EXPECT_EQ(launcher_.shellExecute(launchRequest(path(s("apps/console.desktop")))),
              result::NoTerminal);
}

TEST_F(LauncherTest, TerminalEntriesUseTheTerminalsOwnWayToRunACommand) {
    // No $TERMINAL is set, so the launcher falls back to a terminal found by name on $PATH.
    recorder(s("gnome-terminal"));
    const QString shell = recorder(s("console"));
    entry(s("apps/console.desktop"), s("Terminal=true\nExec=console --x\n"));
    ASSERT_EQ(launcher_.shellExecute(launchRequest(path(s("apps/console.desktop")))),
              result::Started);
    // This terminal takes "--" before the command instead of "-e".
    EXPECT_EQ(ran(s("gnome-terminal")).args, (QStringList{s("--"), shell, s("--x")}));
}

// "x-terminal-emulator" names the user's terminal, found in this order.
TEST_F(LauncherTest, TheTerminalIsFoundInItsOrder) {
    // Each case puts the preferred terminal and the next one in the order on $PATH and expects the
    // first to win. The request's "-e" is replaced by each terminal's own way of running a
    // command: some take "-e", one takes "-x", one "--", and some take the command bare. Extra
    // words in $TERMINAL, such as "--flag", are kept in front. A $TERMINAL that names a missing
    // program is skipped.
    const struct {
        const char* variable; // $TERMINAL
        std::vector<const char*> present;
        const char* ran;
        QStringList args; // for "-e htop"
    } cases[] = {
        {"mine --flag", {"mine", "xdg-terminal-exec"}, "mine", {s("--flag"), s("-e"), s("htop")}},
        {"", {"xdg-terminal-exec", "x-terminal-emulator"}, "xdg-terminal-exec", {s("htop")}},
        {"not-there",
         {"x-terminal-emulator", "gnome-terminal"},
         "x-terminal-emulator",
         {s("-e"), s("htop")}},
        {"", {"gnome-terminal", "konsole"}, "gnome-terminal", {s("--"), s("htop")}},
        {"", {"konsole", "xfce4-terminal"}, "konsole", {s("-e"), s("htop")}},
        {"", {"xfce4-terminal", "kitty"}, "xfce4-terminal", {s("-x"), s("htop")}},
        {"", {"kitty", "alacritty"}, "kitty", {s("htop")}},
        {"", {"alacritty", "foot"}, "alacritty", {s("-e"), s("htop")}},
        {"", {"foot", "xterm"}, "foot", {s("htop")}},
        {"", {"xterm"}, "xterm", {s("-e"), s("htop")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        useRoot(tmp_.path() + QStringLiteral("/case%1").arg(++n));
        for (const char* program : c.present)
            recorder(QString::fromLatin1(program));
        // An empty string here stands for no choice in $TERMINAL.
        qputenv("TERMINAL", c.variable);
        EXPECT_EQ(launcher_.shellExecute(launchRequest(s("x-terminal-emulator"), s("-e htop"))),
                  result::Started)
            << c.ran;
        EXPECT_EQ(ran(QString::fromLatin1(c.ran)).args, c.args) << c.ran;
    }
    // An empty root: no terminal exists at all.
    useRoot(tmp_.path() + QStringLiteral("/none"));
    qunsetenv("TERMINAL");
    EXPECT_EQ(launcher_.shellExecute(launchRequest(s("x-terminal-emulator"))), result::NoTerminal);
}

TEST_F(LauncherTest, TheDefaultTerminalKeywordFindsATerminal) {
    // The "terminal" keyword of the first-run keyword file, as written there.
    const QStringList lines = QString::fromUtf8(readFile(s(DEFAULT_EXC))).split(u'\n');
    // Finds the keyword's section header line in the keyword file named by DEFAULT_EXC.
    const qsizetype at = lines.indexOf(s("keywords=terminal,term"));
    ASSERT_GE(at, 0);
    QString command, folder;
    // Reads the keyword's lines until the next "[" section starts; mid(8) and mid(5) drop the
    // "command=" and "path=" prefixes.
    for (qsizetype i = at + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
        if (lines[i].startsWith(u"command=")) command = lines[i].mid(8).trimmed();
        if (lines[i].startsWith(u"path=")) folder = lines[i].mid(5).trimmed();
    }
    // Only one terminal is installed, so the keyword as written must find it through the terminal
    // search.
    recorder(s("foot"));
    ASSERT_EQ(launcher_.shellExecute(launchRequest(command, {}, folder)), result::Started);
    // The keyword's path value has to resolve to the home folder.
    EXPECT_EQ(ran(s("foot")).cwd, QDir(QDir::homePath()).canonicalPath());
}

TEST_F(LauncherTest, DefaultBrowserIsTheHttpHandlersEntry) {
    // Returns an empty string when there is no http scheme handler.
    EXPECT_EQ(launcher_.defaultBrowserEntry(), QString());
    recorder(s("browser"));
    entry(s("data/applications/web.desktop"), s("Exec=browser --new-window %u\n"));
    writeFile(path(s("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/http=web.desktop\n");
    // Once a handler is set, the result is the full path of the handler's desktop entry.
    EXPECT_EQ(launcher_.defaultBrowserEntry(), path(s("data/applications/web.desktop")));
}

// An address typed into the launcher reaches the browser through its entry's
// whole Exec line, field codes and all.
TEST_F(LauncherTest, AnAddressRunsTheDefaultBrowsersWholeExecLine) {
    RealLaunches real(launcher_);
    recorder(s("flatpak"));
    recorder(s("env"));
    // Only the handler is named here; each case rewrites web.desktop with a different Exec line.
    writeFile(path(s("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/http=web.desktop\n");
    // The address contains an apostrophe and a space, yet it must reach the program as a single
    // argument in place of %u.
    const QString url = s("https://example.org/it's here");
    const struct {
        const char* exec;
        const char* program;
        QStringList args;
    } cases[] = {
        {"flatpak run org.example.Browser %u",
         "flatpak",
         {s("run"), s("org.example.Browser"), url}},
        {"env VAR=1 /snap/bin/browser %u", "env", {s("VAR=1"), s("/snap/bin/browser"), url}},
    };
    // The recorders stand in for the wrapper programs at the front of each Exec line, so the
    // arguments show the whole line after field-code expansion.
    for (const auto& c : cases) {
        entry(s("data/applications/web.desktop"), s("Exec=") + s(c.exec) + u'\n');
        EXPECT_TRUE(real.enter(url)) << c.exec;
        EXPECT_EQ(ran(s(c.program)).args, c.args) << c.exec;
    }
}

// A command line that starts with the terminal's name runs the user's
// terminal, also where no program has that name; without any terminal the
// failure says so.
TEST_F(LauncherTest, TheTerminalsNameStartsACommandInTheUsersTerminal) {
    RealLaunches real(launcher_);
    // Two keywords: one with a command after the terminal name and one with the bare name.
    real.f.keyword("top", "x-terminal-emulator -e htop");
    real.f.keyword("terminal", "x-terminal-emulator");
    recorder(s("xterm"));
    EXPECT_TRUE(real.enter(s("top")));
    EXPECT_EQ(ran(s("xterm")).args, (QStringList{s("-e"), s("htop")}));

    // Removing the only terminal makes both keywords fail.
    QFile::remove(path(s("bin/xterm")));
    for (const char* typed : {"top", "terminal"}) {
        // Cleared before each attempt so the filter sees only that attempt's toast.
        real.f.host.calls.clear();
        EXPECT_FALSE(real.enter(s(typed))) << typed;
        // Exactly one toast, with this text, for each failure.
        EXPECT_EQ(real.f.host.calls.filter(s("toast")), QStringList{s("toast No terminal found")})
            << typed;
        EXPECT_TRUE(real.f.host.fail) << typed;
    }
}

// What runAndCapture delivered, and how often.
struct Captured {
    // Counts deliveries, so tests can check that the callback fired exactly once.
    int calls = 0;
    // The most recently delivered text.
    QString text;
};

std::shared_ptr<Captured> capture(LinuxLauncher& launcher, const QString& file,
                                  const QString& parameters, const QString& folder, int timeoutMs) {
    // Shared with the callback, so the record stays alive for as long as the launcher holds on to
    // the callback.
    auto got = std::make_shared<Captured>();
    launcher.runAndCapture(file, parameters, folder, timeoutMs, [got](const QString& text) {
        ++got->calls;
        got->text = text;
    });
    // Results must never arrive synchronously, only later from the event loop.
    EXPECT_EQ(got->calls, 0) << "delivered inside the call";
    EXPECT_TRUE(waitUntil([&] { return got->calls > 0; }, 30000));
    // One more round of events, so a second, unexpected delivery would be counted before the
    // caller checks calls.
    QCoreApplication::processEvents();
    return got;
}

TEST_F(LauncherTest, CaptureMergesOutputAndDecodesIt) {
    const QString script = path(s("bin/talk"));
    // The script prints its first argument, a line on stderr, a line written as raw octal bytes,
    // and its physical working folder.
    writeFile(script, "#!/bin/sh\necho \"arg=$1\"\necho to-stderr >&2\nprintf 'caf\\351 "
                      "\\342\\202\\254\\n'\npwd -P\n");
    makeExecutable(script);
    QDir().mkpath(path(s("work")));
    // "talk" is found on $PATH, and 'first arg' arrives as one argument.
    const auto got = capture(launcher_, s("talk"), s("'first arg'"), path(s("work")), 10000);
    EXPECT_EQ(got->calls, 1);
    // Standard error is merged with standard output in the order written, and the bytes are
    // decoded into the text shown.
    EXPECT_EQ(got->text, s("arg=first arg\nto-stderr\ncafé €\n") + canonical(s("work")) + u'\n');
}

TEST_F(LauncherTest, CaptureTimeLimitEndsTheWholeProcessGroup) {
    const struct {
        const char* name;
        const char* prelude;
    } cases[] = {
        {"obeys SIGTERM", ""},
        {"ignores SIGTERM", "trap '' TERM\n"},
    };
    for (const auto& c : cases) {
        const QString script = path(s("bin/slow"));
        const QString pidFile = path(s("out/child.pid"));
        QFile::remove(pidFile);
        // The script starts a 30-second background sleep, records its pid and waits. The 500 ms
        // limit ends the script while the sleep is still running.
        writeFile(script, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + QByteArray(c.prelude) +
                              "echo started\nsleep 30 &\necho $! > '" + QFile::encodeName(pidFile) +
                              "'\nwait\n");
        makeExecutable(script);
        // The limit is 500 ms, which the note reports as "0.5 s".
        const auto got = capture(launcher_, script, {}, {}, 500);
        EXPECT_EQ(got->calls, 1) << c.name;
        // Output written before the stop is kept, and the note follows it.
        EXPECT_EQ(got->text, s("started\n[stopped after 0.5 s]\n")) << c.name;

        // The background child's pid, read back from the file the script wrote before being
        // stopped.
        const pid_t child = pid_t(readFile(pidFile).trimmed().toInt());
        ASSERT_GT(child, 0) << c.name;
        // Gone, or a zombie waiting for a reaper that is not us.
        const auto gone = [child] {
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(child));
            // lastIndexOf(')') skips past the command name, which can itself contain ')'. Two
            // characters later comes the state letter, and 'Z' marks a zombie. An empty read
            // counts as gone.
            return stat.isEmpty() || stat.sliced(stat.lastIndexOf(')') + 2).startsWith('Z');
        };
        // In the second case the sleep ignores SIGTERM as well, so it has to end even though
        // SIGTERM alone does not stop it.
        EXPECT_TRUE(waitUntil(gone, 10000)) << c.name;
    }
}

TEST_F(LauncherTest, CaptureCutsOutputAt16MiB) {
    const QString script = path(s("bin/flood"));
    // 17,000,000 characters is more than 16 MiB (16,777,216), so the output is cut partway through
    // the run of 'a's and the final "tail" line never appears.
    writeFile(script, "#!/bin/sh\nPATH=/usr/bin:/bin\nhead -c 17000000 /dev/zero | tr '\\0' "
                      "a\necho\necho tail\n");
    makeExecutable(script);
    const auto got = capture(launcher_, script, {}, {}, 60000);
    ASSERT_EQ(got->calls, 1);
    const QString note = s("\n[output cut at 16 MiB]\n");
    ASSERT_TRUE(got->text.endsWith(note));
    // What is left before the note is exactly kCaptureLimit characters, and all of them are 'a'.
    EXPECT_EQ(got->text.size() - note.size(), LinuxLauncher::kCaptureLimit);
    EXPECT_EQ(got->text.chopped(note.size()).count(u'a'), LinuxLauncher::kCaptureLimit);
}

TEST_F(LauncherTest, CaptureOfAProgramThatCannotStartIsError) {
    writeFile(path(s("bin/notrunnable")), "#!/bin/sh\necho hi\n");
    // A name that is not on $PATH, a script that was never made executable, and a path in a
    // missing folder all give the same "Error" text.
    for (const QString& file :
         {s("no-such-program-here"), s("notrunnable"), path(s("missing/prog"))}) {
        const auto got = capture(launcher_, file, {}, {}, 5000);
        EXPECT_EQ(got->calls, 1);
        EXPECT_EQ(got->text, s("Error")) << file.toStdString();
    }
}

// A small HTTP server with fixed answers per path; "/silent" never answers.
class HttpServer {
public:
    // Listens on the loopback address at a port the system chooses. Each new connection gets a
    // readyRead handler, so requests that arrive in several pieces reach serve() more than once.
    HttpServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
        });
    }

    QString url(const char* path) const {
        // The port is read when the URL is built, so this must be called after listen().
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(server_.serverPort())
            .arg(QLatin1StringView(path));
    }

    // The header block of the last complete request, kept so the test can inspect its User-Agent.
    QByteArray lastRequest;

private:
    void serve(QTcpSocket* socket) {
        // Adds each new piece to what this socket sent before; nothing is answered until the blank
        // line that ends the headers has arrived.
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        lastRequest = request;
        // The path is the second space-separated word of the request line; value(1) gives an empty
        // path if it is missing, and that path gets 404.
        const QByteArray path = request.split(' ').value(1);
        // Every answer closes the connection after the body, and Content-Length matches the body
        // exactly.
        const auto answer = [socket](const QByteArray& status, const QByteArray& body,
                                     const QByteArray& headers = {}) {
            socket->write("HTTP/1.1 " + status +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n" + headers + "\r\n" + body);
            socket->disconnectFromHost();
        };
        // "/moved" redirects to "/ok", and "/silent" is deliberately left without an answer, so
        // the client's timeout decides the result.
        if (path == "/ok")
            answer("200 OK", "hello");
        else if (path == "/latin")
            answer("200 OK", "caf\xe9");
        else if (path == "/utf16")
            answer("200 OK", QByteArray("\xff\xfeh\0i\0", 6));
        else if (path == "/moved")
            answer("302 Found", {}, "Location: /ok\r\n");
        else if (path == "/empty")
            answer("204 No Content", {});
        else if (path != "/silent")
            answer("404 Not Found", "nope");
    }

    QTcpServer server_;
    // Per-socket buffers for partly received requests.
    QHash<QTcpSocket*, QByteArray> pending_;
};

TEST(FetchUrlText, AnswersOnlyForStatus200) {
    // Proxy variables are removed so the requests go straight to the local server; the guards
    // restore them when the test ends.
    EnvGuard proxies[] = {EnvGuard("http_proxy"), EnvGuard("HTTP_PROXY"), EnvGuard("all_proxy"),
                          EnvGuard("ALL_PROXY")};
    // g.name is the variable the guard was built for.
    for (const EnvGuard& g : proxies)
        qunsetenv(g.name);
    HttpServer server;
    LinuxLauncher launcher;
    // Only 200 answers give text, and a redirect is followed to its 200 answer. A 404, a 204 with
    // no body, a timeout, a non-HTTP scheme and a string that is not a URL all give an empty text.
    // Each case still gets exactly one callback.
    const struct {
        QString url;
        int timeoutMs;
        QString text;
    } cases[] = {
        {server.url("/ok"), 10000, s("hello")},     {server.url("/latin"), 10000, s("café")},
        {server.url("/utf16"), 10000, s("hi")},     {server.url("/moved"), 10000, s("hello")},
        {server.url("/missing"), 10000, QString()}, {server.url("/empty"), 10000, QString()},
        {server.url("/silent"), 500, QString()},    {s("ftp://127.0.0.1/file"), 10000, QString()},
        {s("not a url at all"), 10000, QString()},
    };
    for (const auto& c : cases) {
        auto got = std::make_shared<Captured>();
        // The same launcher serves every case one after another; each case has its own Captured
        // record.
        launcher.fetchUrlText(c.url, c.timeoutMs, [got](const QString& text) {
            ++got->calls;
            got->text = text;
        });
        EXPECT_EQ(got->calls, 0) << "delivered inside the call";
        ASSERT_TRUE(waitUntil([&] { return got->calls > 0; })) << c.url.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(got->calls, 1) << c.url.toStdString();
        EXPECT_EQ(got->text, c.text) << c.url.toStdString();
    }
    // The whole request is lowercased first, so the check holds whatever case the client uses for
    // the header name.
    EXPECT_TRUE(server.lastRequest.toLower().contains("\r\nuser-agent: lorvanta\r\n"));
}

} // namespace
