// The window list of a real X session through the launcher as the program
// builds it: a "$APPS$" keyword lists the test clients' windows and not the
// launcher's own, Enter switches to the chosen one, and the window rows act
// on the window the user came from.

#include "app/desktopservices.h"
#include "app/launcherwindow.h"
#include "app/subsystems.h"
#include "commands/engine.h"
#include "core/corestate.h"
#include "pane/list/resultlist.h"
#include "pane/resultpane.h"
#include "platform/linux/linuxplatform.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::waitUntil;

namespace {

// The path of the test client program comes from the build macro WINDOW_PROBE.
const QString kProbe = QStringLiteral(WINDOW_PROBE);

// A test client's window, ended with the test.
struct Probe {
    // A pid of 0 means there is nothing to end; the test sets it after the window is closed
    // through a row.
    qint64 pid = 0;
    platform::WindowHandle window = 0;
    // SIGTERM ends the client even when an assertion leaves the test early.
    ~Probe() {
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
    }
};

// Members are built in declaration order: the platform mixes the real window list and focus into
// the fake parts, then CoreState, then the subsystems and window that SetUp creates.
struct AppsTest : ::testing::Test {
    test::TempDataFolder dir;
    DataFolder folder = DataFolder::at(dir.path());
    platform::LinuxPlatform os;
    // The desktop's windows and focus; the rest recorded.
    platform::Platform platform{dir.fake.platform().environment,
                                dir.fake.platform().dialogs,
                                dir.fake.platform().shell,
                                dir.fake.platform().process,
                                dir.fake.platform().launcher,
                                dir.fake.platform().system,
                                os.platform().focus,
                                dir.fake.platform().hotkeys,
                                dir.fake.platform().keys,
                                dir.fake.platform().sound,
                                dir.fake.platform().keySender,
                                dir.fake.platform().mixer,
                                dir.fake.platform().media,
                                dir.fake.platform().pointer,
                                dir.fake.platform().drive,
                                os.platform().windows};
    // Declared after platform, so the platform it takes is already built.
    CoreState core{folder, platform};
    DesktopExpansionServices expansion;
    EventLoopScheduler scheduler;
    SystemClock clock;
    SequenceRandom random{{0}};
    std::unique_ptr<Subsystems> subsystems;
    std::unique_ptr<LauncherWindow> window;
    // Each probe writes its report file in this folder, named after its class.
    QTemporaryDir reports;

    void SetUp() override {
        core.file.ReadSettings(false);
        // With hide off, losing the focus to a probe's window does not hide the launcher through
        // that setting.
        core.setup.hide = false;
        subsystems = std::make_unique<Subsystems>(core, folder, platform, scheduler, clock);
        ListSources sources;
        subsystems->fillSources(sources);
        window = std::make_unique<LauncherWindow>(core, folder, platform, expansion, *subsystems,
                                                  scheduler, clock, random, sources);
        // The expansion services are tied to the window's remembered previous window, which is the
        // one the window commands act on.
        expansion.bind(*window, window->previousWindow(), platform.sound);
        subsystems->attach(*window, expansion, false);
        // Three keywords are added: "apps" lists windows, "max" maximizes and "shut" closes the
        // remembered window.
        for (const auto& [name, command] :
             {std::pair{"apps", "$APPS$"}, std::pair{"max", "$WMAXIMIZE$"},
              std::pair{"shut", "$WCLOSE$"}}) {
            auto w = std::make_unique<TExeWord>();
            w->keywords = s(name);
            w->command = s(command);
            core.store.append(std::move(w));
        }
        core.store.rebuildTagList();
    }
    void TearDown() override {
        // The subsystems are stopped before the window they were attached to is destroyed.
        subsystems->stop();
        window.reset();
    }
    void start(Probe& probe, const char* className) {
        const QString report = reports.filePath(s(className));
        ASSERT_TRUE(
            QProcess::startDetached(kProbe, {report, s("--class"), s(className)}, {}, &probe.pid));
        // Waits up to 20 s for the report to name a normal window that the platform can already
        // see.
        ASSERT_TRUE(waitUntil(
            [&] {
                QFile file(report);
                if (!file.open(QIODevice::ReadOnly)) return false;
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (line.startsWith("normal ")) probe.window = line.mid(7).toULongLong();
                return probe.window != 0 && platform.windows.exists(probe.window);
            },
            20000));
    }
    QStringList rows() {
        // Typing "apps" and showing the list runs the $APPS$ keyword, so the returned rows are the
        // window list as shown.
        window->input().setText(s("apps"));
        window->showListForInput();
        QStringList texts;
        for (const ListRow& row : window->engine().list.rows().rows())
            texts << row.text;
        return texts;
    }
};

} // namespace

TEST_F(AppsTest, WindowRowsActOnTheWindowTheUserCameFrom) {
    Probe alpha;
    start(alpha, "Alpha");
    platform.focus.activate(alpha.window);
    ASSERT_TRUE(waitUntil([&] { return platform.focus.activeWindow() == alpha.window; }, 10000));
    // Remembered only after Alpha is active, so "max" acts on Alpha.
    window->previousWindow().remember();
    window->engine().execution.DoExecute(s("max"));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto facts = platform.windows.facts(alpha.window);
            return facts && facts->maximized;
        },
        10000));
}

TEST_F(AppsTest, AppsListsTheSessionsWindowsAndEnterSwitchesToOne) {
    window->show();
    Probe alpha, beta;
    start(alpha, "Alpha");
    start(beta, "Beta");
    QStringList listed;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The rows are read again on each poll, because the probe windows appear while the
            // test runs.
            listed = rows();
            return listed.contains(s("window Alpha")) && listed.contains(s("window Beta"));
        },
        10000))
        << listed.join(u" | ").toStdString();
    // The check passes vacuously when the launcher's title is empty.
    EXPECT_FALSE(listed.join(u'\n').contains(window->windowTitle()) &&
                 !window->windowTitle().isEmpty())
        << "the launcher's own window is left out";

    // Enter on a row switches to that window.
    const int row = int(listed.indexOf(s("window Alpha")));
    window->pane().list().setCurrentRow(row);
    // Emitting activated stands for Enter on the current row.
    Q_EMIT window->pane().list().activated(row);
    EXPECT_TRUE(waitUntil([&] { return platform.focus.activeWindow() == alpha.window; }, 10000))
        << window->lastToast().toStdString();
    EXPECT_FALSE(window->isVisible()) << "the launcher went away";

    // The window rows act on the window the user came from.
    window->previousWindow().remember();
    // Alpha is the active window after the switch, so remember records it.
    ASSERT_EQ(window->previousWindow().handle(), alpha.window);
    window->engine().execution.DoExecute(s("max"));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto facts = platform.windows.facts(alpha.window);
            return facts && facts->maximized;
        },
        10000));
    window->engine().execution.DoExecute(s("shut"));
    EXPECT_TRUE(waitUntil([&] { return !platform.windows.exists(alpha.window); }, 10000));
    // Cleared so the destructor does not signal a process whose window is already closed.
    alpha.pid = 0; // closed through the row
    // Only the remembered window was closed; Beta remains.
    EXPECT_TRUE(platform.windows.exists(beta.window));
}
