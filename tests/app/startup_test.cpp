// Real launcher processes through start-up and exit, under the test X server:
// one launcher per data folder whatever runtime folder each start sees, the
// questions of start-up that "-exit", SIGTERM and hand-overs reach while they
// are open, and the question of an exit whose save failed.

#include "core/corestate.h"
#include "markkeyword.h"
#include "platform/linux/x11desktop.h"
#include "smalldisk.h"
#include "testsupport.h"
#include "xkeyboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <X11/keysym.h>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::SmallDisk;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;
using lorvanta::test::writeMarkSettings;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// One data folder, launchers started on it with runtime folders of their own.
struct Launches {
    TempDataFolder dir;
    QString marks = dir.root() + s("/marks.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess first;

    Launches() {
        env.insert(s("LORVANTA_HOME"), dir.path());
        env.insert(s("XDG_RUNTIME_DIR"), runtime("a"));
        env.remove(s("QT_QPA_PLATFORM"));
    }
    ~Launches() {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished();
        }
    }
    // A private runtime folder of this test ("a" is the first start's).
    QString runtime(const char* name) const {
        const QString folder = dir.root() + s("/runtime-") + s(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        return folder;
    }
    static QString socketIn(const QString& runtime) {
        return runtime + s("/LorvantaMB") + QString::number(::getuid());
    }
    // Settings with the keyword "mark", which notes its parameters; no
    // hotkey unless `adjust` sets one (tests share the X server).
    void writeSettings(const std::function<void(CoreState&)>& adjust = {}) {
        writeMarkSettings(dir, marks, adjust);
    }
    void startFirst(const QStringList& args = {}) {
        first.setProcessEnvironment(env);
        first.setStandardOutputFile(dir.root() + s("/first.log"));
        first.setStandardErrorFile(dir.root() + s("/first.err"));
        first.start(s(LORVANTA_BIN), args);
        ASSERT_TRUE(first.waitForStarted());
    }
    bool firstListens() const {
        return waitFor([&] { return QFile::exists(socketIn(runtime("a"))); });
    }
    struct Ran {
        int code = -1;
        QString err;
    };
    // A second start with the runtime folder `runtimeFolder` (empty: unset).
    Ran second(const QStringList& args, const QString& runtimeFolder, bool display = true) const {
        QProcess p;
        QProcessEnvironment e = env;
        e.remove(s("XDG_RUNTIME_DIR"));
        if (!runtimeFolder.isEmpty()) e.insert(s("XDG_RUNTIME_DIR"), runtimeFolder);
        if (!display) e.remove(s("DISPLAY"));
        p.setProcessEnvironment(e);
        p.start(s(LORVANTA_BIN), args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {-2, s("the start never ended")};
        }
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    Ran second(const QStringList& args) const { return second(args, runtime("a")); }
    QStringList marked() const {
        return QString::fromUtf8(readFile(marks)).split(u'\n', Qt::SkipEmptyParts);
    }
    QString firstErr() const {
        return QString::fromLocal8Bit(readFile(dir.root() + s("/first.err")));
    }
    bool firstEnded() { return first.waitForFinished(20000); }
    // Sends "-exit" or SIGTERM to the first launcher.
    void end(bool bySignal) {
        if (bySignal)
            ::kill(pid_t(first.processId()), SIGTERM);
        else
            EXPECT_EQ(second({s("-exit")}).code, 0);
    }
};

// The launcher's windows as the window manager lists them.
struct Screen {
    platform::X11Desktop desktop;
    test::XKeyboard keys;

    // The window of process `pid` whose title begins with `title`; 0 when
    // there is none (yet).
    quint32 window(qint64 pid, const QString& title) {
        for (const platform::WindowFacts& f : desktop.describe(desktop.clientWindows()))
            if (f.pid == pid && f.title.startsWith(title)) return quint32(f.handle);
        return 0;
    }
    quint32 waitForWindow(qint64 pid, const QString& title) {
        quint32 w = 0;
        waitFor([&] { return (w = window(pid, title)) != 0; });
        return w;
    }
    // Gives the window the focus and presses Return there.
    bool pressReturnIn(quint32 w) {
        const bool focused = waitFor([&] {
            desktop.activate(w);
            for (const platform::WindowId f : desktop.focusPath())
                if (f == w) return true;
            QThread::msleep(100);
            return false;
        });
        if (focused) keys.chord({XK_Return});
        return focused;
    }
};

} // namespace

// A start that sees another runtime folder than the running launcher (no
// $XDG_RUNTIME_DIR under cron, su or ssh) finds the data folder taken and
// hands over to that launcher instead of becoming a second one that would
// save over the first one's keywords.
// covers: single instance | a start without XDG_RUNTIME_DIR ran a second launcher on the same data
// folder
TEST(OneLauncherPerDataFolder, StartsFromAnotherRuntimeFolderHandOverToTheLauncherThere) {
    Launches l;
    l.writeSettings();
    l.startFirst();
    ASSERT_TRUE(l.firstListens());

    const Launches::Ran other = l.second({s("-r"), s("mark"), s("other")}, l.runtime("b"));
    EXPECT_EQ(other.code, 0) << other.err.toStdString();
    const Launches::Ran bare =
        l.second({s("-r"), s("mark"), s("without display")}, l.runtime("c"), false);
    EXPECT_EQ(bare.code, 0) << bare.err.toStdString();
    EXPECT_TRUE(waitFor([&] { return l.marked().size() == 2; }))
        << l.marked().join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(Launches::socketIn(l.runtime("b")))) << "no second launcher listens";
    EXPECT_FALSE(QFile::exists(Launches::socketIn(l.runtime("c"))));

    EXPECT_EQ(l.second({s("-exit")}, l.runtime("d")).code, 0);
    ASSERT_TRUE(l.firstEnded());
    EXPECT_EQ(l.first.exitCode(), 0);
    EXPECT_TRUE(readFile(l.dir.file(s("lorvanta.ini"))).contains("shutdowns=1"));
}

// A holder that cannot be reached is never replaced: the start refuses and
// says why. A lock left by a process that ended holds nothing.
TEST(OneLauncherPerDataFolder, AStartRefusesWhenTheLauncherHoldingTheFolderCannotBeReached) {
    Launches l;
    l.writeSettings();
    const QString lockFile = l.dir.file(s("lorvanta.lock"));
    const QByteArray settings = readFile(l.dir.file(s("lorvanta.ini")));
    const struct {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"nobody listens in the folder it names",
         "4242\n" + QFile::encodeName(l.runtime("silent")) + "\n"},
        {"it left no address", ""},
        {"the folder it names is not private", "4242\n/tmp\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockFile, c.record);
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const Launches::Ran r = l.second({s("-r"), s("mark"), s("lost")});
        ::close(fd);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(s("lorvanta: the data folder ")) &&
                    r.err.contains(l.dir.path()) && r.err.contains(s("another Lorvanta")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Launches::socketIn(l.runtime("a"))));
        EXPECT_EQ(readFile(l.dir.file(s("lorvanta.ini"))), settings) << "nothing was written";
    }
    EXPECT_TRUE(l.marked().isEmpty());

    // The last holder's record is still there, its lock gone with it.
    l.startFirst({s("-r"), s("mark"), s("started")});
    ASSERT_TRUE(l.firstListens()) << l.firstErr().toStdString();
    EXPECT_TRUE(waitFor([&] { return l.marked() == QStringList{s("started")}; }));
    EXPECT_TRUE(waitFor([&] {
        return readFile(lockFile) == QByteArray::number(l.first.processId()) + '\n' +
                                         QFile::encodeName(l.runtime("a")) + '\n';
    })) << readFile(lockFile).toStdString();
    l.end(false);
    EXPECT_TRUE(l.firstEnded());
}

// With the main hotkey held by another program, the warning is open while
// "-exit" or SIGTERM arrives: the launcher saves and ends all the same.
// covers: start-up | "-exit" or SIGTERM during the hotkey warning left a process that ignored every
// message
TEST(StartUpQuestions, ExitOrSigtermWhileTheHotkeyWarningIsOpenEndTheLauncherAfterSaving) {
    // Another client holds Ctrl+Alt+Shift+F11 on every lock combination.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_F11);
    ASSERT_TRUE(codes);
    for (uint16_t locks = 0; locks < 256; ++locks)
        xcb_grab_key(other, 1, root,
                     uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks),
                     codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));

    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "-exit");
        Launches l;
        l.writeSettings([](CoreState& core) {
            core.setup.hotkey = 0x7A; // F11
            core.setup.hotkeyadd = platform::kModAlt | platform::kModCtrl | platform::kModShift;
        });
        l.startFirst();
        ASSERT_TRUE(screen.waitForWindow(l.first.processId(), s("Warning")))
            << l.firstErr().toStdString();
        l.end(bySignal);
        ASSERT_TRUE(l.firstEnded()) << "the launcher kept running behind the warning";
        EXPECT_EQ(l.first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(l.first.exitCode(), 0);
        const QByteArray ini = readFile(l.dir.file(s("lorvanta.ini")));
        EXPECT_TRUE(ini.contains("shutdowns=1")) << "the exit was saved";
        EXPECT_TRUE(ini.contains("keywords=mark"));
    }
    xcb_disconnect(other);
}

namespace {

// Only the backup of the settings is there: start-up asks whether to restore it.
void leaveOnlyTheBackup(Launches& l) {
    l.writeSettings();
    ASSERT_TRUE(QFile::rename(l.dir.file(s("lorvanta.ini")), l.dir.file(s("lorvanta.ini.bak"))));
}

} // namespace

// A hand-over that arrives while the backup question is open is received and
// run once the question is answered, with the keywords the answer restored.
// covers: start-up | a hand-over during the backup question was acknowledged and lost
TEST(StartUpQuestions, AHandOverWhileTheBackupQuestionIsOpenRunsAfterIt) {
    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    Launches l;
    leaveOnlyTheBackup(l);
    l.startFirst();
    const quint32 question =
        screen.waitForWindow(l.first.processId(), s("Lorvanta settings file problem"));
    ASSERT_TRUE(question) << l.firstErr().toStdString();
    const Launches::Ran r = l.second({s("-r"), s("mark"), s("after")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(l.marked().isEmpty()) << "nothing runs before the answer";
    // The first button, "Restore", has the focus.
    ASSERT_TRUE(screen.pressReturnIn(question));
    EXPECT_TRUE(waitFor([&] { return l.marked() == QStringList{s("after")}; }))
        << l.marked().join(u',').toStdString() << l.firstErr().toStdString();
    EXPECT_TRUE(QFile::exists(l.dir.file(s("lorvanta.ini")))) << "the backup was restored";
    l.end(false);
    EXPECT_TRUE(l.firstEnded());
}

// "-exit" or SIGTERM while the backup question is open ends the launcher
// without writing anything: nothing was read that could be saved, and the
// question comes again at the next start.
TEST(StartUpQuestions, ExitOrSigtermWhileTheBackupQuestionIsOpenEndWithoutWriting) {
    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "-exit");
        Launches l;
        leaveOnlyTheBackup(l);
        const QByteArray backup = readFile(l.dir.file(s("lorvanta.ini.bak")));
        l.startFirst();
        ASSERT_TRUE(screen.waitForWindow(l.first.processId(), s("Lorvanta settings file problem")))
            << l.firstErr().toStdString();
        l.end(bySignal);
        ASSERT_TRUE(l.firstEnded()) << "the launcher kept running behind the question";
        EXPECT_EQ(l.first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(l.first.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(l.dir.file(s("lorvanta.ini"))));
        EXPECT_EQ(readFile(l.dir.file(s("lorvanta.ini.bak"))), backup);
    }
}

namespace {

// A launcher whose data folder is a small disk of its own.
struct OnSmallDisk : Launches {
    SmallDisk disk{dir.path()};
    bool ready() {
        if (!disk.mounted()) return false;
        writeSettings();
        startFirst();
        return firstListens();
    }
};

} // namespace

// The exit's save fails on a full disk: the user is asked, and "Retry" saves
// once there is room again.
// covers: exit | a failed save at exit went only to standard error and everything new was lost
TEST(ExitSave, AFailedSaveAsksAndRetrySavesOnceThereIsRoom) {
    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    OnSmallDisk l;
    if (!l.disk.mounted()) GTEST_SKIP() << l.disk.whyNot().toStdString();
    ASSERT_TRUE(l.ready()) << l.firstErr().toStdString();
    ASSERT_TRUE(l.disk.fill());
    l.end(false);
    const quint32 question =
        screen.waitForWindow(l.first.processId(), s("Lorvanta could not save"));
    ASSERT_TRUE(question) << l.firstErr().toStdString();
    EXPECT_FALSE(readFile(l.dir.file(s("lorvanta.ini"))).contains("shutdowns=1"));
    l.disk.free();
    ASSERT_TRUE(screen.pressReturnIn(question));
    ASSERT_TRUE(l.firstEnded()) << l.firstErr().toStdString();
    EXPECT_EQ(l.first.exitCode(), 0) << l.firstErr().toStdString();
    const QByteArray ini = readFile(l.dir.file(s("lorvanta.ini")));
    EXPECT_TRUE(ini.contains("shutdowns=1"));
    EXPECT_TRUE(ini.endsWith("cefilefolders=1\r\n\r\n")) << "the file is whole";
}

// SIGTERM (the session ends) never waits for an answer: on a full disk it
// ends the launcher without a question, also while the question is open,
// and says on standard error what was not saved.
TEST(ExitSave, SigtermEndsALauncherWhoseSaveFailsWithoutWaitingForAnAnswer) {
    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    for (const bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "the question is open" : "no question yet");
        OnSmallDisk l;
        if (!l.disk.mounted()) GTEST_SKIP() << l.disk.whyNot().toStdString();
        ASSERT_TRUE(l.ready()) << l.firstErr().toStdString();
        const QByteArray before = readFile(l.dir.file(s("lorvanta.ini")));
        ASSERT_TRUE(l.disk.fill());
        if (questionOpen) {
            l.end(false);
            ASSERT_TRUE(screen.waitForWindow(l.first.processId(), s("Lorvanta could not save")));
        }
        l.end(true);
        ASSERT_TRUE(l.firstEnded()) << "the launcher waited for an answer";
        EXPECT_EQ(l.first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(l.first.exitCode(), 1);
        EXPECT_TRUE(l.firstErr().contains(s("the settings could not be saved: ") +
                                          l.dir.file(s("lorvanta.ini"))))
            << l.firstErr().toStdString();
        EXPECT_EQ(readFile(l.dir.file(s("lorvanta.ini"))), before) << "the old file is whole";
    }
}

// A data folder that cannot be made (a home folder that is not there, a
// file where a folder should be) is said at start, not after the first lost
// save: with the window hidden, in a box of its own.
TEST(StartUpNotices, ADataFolderThatCannotBeUsedIsSaidAtStart) {
    Screen screen;
    ASSERT_TRUE(screen.desktop.connected());
    for (const bool missingHome : {true, false}) {
        SCOPED_TRACE(missingHome ? "the home folder is not there" : "a file is in the way");
        Launches l;
        const QString home = l.dir.root() + s("/nohome");
        if (missingHome) {
            l.env.remove(s("LORVANTA_HOME"));
            l.env.remove(s("XDG_CONFIG_HOME"));
            l.env.insert(s("HOME"), home);
        } else {
            writeFile(l.dir.root() + s("/file"), "x");
            l.env.insert(s("LORVANTA_HOME"), l.dir.root() + s("/file/data"));
        }
        l.startFirst({s("-s")});
        const quint32 box =
            screen.waitForWindow(l.first.processId(), s("Lorvanta cannot keep its files"));
        EXPECT_TRUE(box) << l.firstErr().toStdString();
        EXPECT_TRUE(l.firstErr().contains(missingHome ? home : l.dir.root() + s("/file")))
            << l.firstErr().toStdString();
        l.end(true);
        EXPECT_TRUE(l.firstEnded());
    }
}

// A fresh install shows the look its default skin was made for (two-line
// rows in 10-point text, readable descriptions and hints), as the README's
// picture does; a settings file that holds its own look keeps it.
TEST(FirstRun, AFreshInstallTakesTheDefaultSkinsLookAndStoredSettingsKeepTheirs) {
    Launches fresh;
    fresh.startFirst({s("-s")});
    ASSERT_TRUE(fresh.firstListens()) << fresh.firstErr().toStdString();
    fresh.end(false);
    ASSERT_TRUE(fresh.firstEnded());
    const QByteArray made = readFile(fresh.dir.file(s("lorvanta.ini")));
    for (const char* line : {"listrowheight=36", "listfontsize=10", "fontsize=17",
                             "listtitlecolor=11578531", // #A3ACB0
                             "titlecolor=11376442"})    // #3A97AD
        EXPECT_TRUE(made.contains(QByteArray("\r\n").append(line).append("\r\n"))) << line;

    Launches stored;
    stored.writeSettings([](CoreState& core) {
        core.setup.listrowheight = 17;
        core.setup.listfontsize = 8;
    });
    stored.startFirst({s("-s")});
    ASSERT_TRUE(stored.firstListens()) << stored.firstErr().toStdString();
    stored.end(false);
    ASSERT_TRUE(stored.firstEnded());
    const QByteArray kept = readFile(stored.dir.file(s("lorvanta.ini")));
    EXPECT_TRUE(kept.contains("\r\nlistrowheight=17\r\n"));
    EXPECT_TRUE(kept.contains("\r\nlistfontsize=8\r\n"));
}
