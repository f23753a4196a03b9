#pragma once

// What every test of the launcher window builds it from: a private data
// folder with its settings read (auto-hide off, so the window stays for the
// next keystroke), recording desktop services and virtual time.

#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "core/corestate.h"
#include "core/exec/recording.h"
#include "core/util/seams.h"
#include "testsupport.h"

#include <memory>

namespace lorvanta::test {

struct WindowParts {
    WindowParts() {
        core.file.ReadSettings(false);
        core.setup.hide = false;
    }
    // The window over these parts, shown with the input box focused.
    void openWindow(const ListSources& sources) {
        window = std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion,
                                                  services, scheduler, clock, random, sources);
        window->show();
        window->input().setFocus();
    }

    TempDataFolder dir;
    DataFolder folder = DataFolder::at(dir.path());
    CoreState core{folder, dir.fake.platform()};
    RecordingExpansionServices expansion;
    ExecutionServices services;
    ManualScheduler scheduler;
    SystemClock clock;
    SequenceRandom random{{0}};
    std::unique_ptr<LauncherWindow> window;
};

// The window with its shell (show and hide, hotkeys, tray) as the launcher
// runs them: on the event loop, in real time, with the settings as read.
struct ShellParts {
    ShellParts() { core.file.ReadSettings(false); }
    // Builds both and starts the shell; a start that is not `silent` shows
    // the launcher.
    void startShell(bool silent = false) {
        shell.reset(); // a shell never outlives its window
        window.reset();
        window =
            std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion, services,
                                             scheduler, clock, random, ListSources{});
        shell = std::make_unique<LauncherShell>(core, folder, dir.fake.platform(), *window,
                                                scheduler, clock);
        shell->start(silent, false);
        if (!silent) window->showAndFocus();
    }

    TempDataFolder dir;
    DataFolder folder = DataFolder::at(dir.path());
    CoreState core{folder, dir.fake.platform()};
    RecordingExpansionServices expansion;
    ExecutionServices services;
    EventLoopScheduler scheduler;
    SystemClock clock;
    SequenceRandom random{{0}};
    std::unique_ptr<LauncherWindow> window;
    std::unique_ptr<LauncherShell> shell;
};

} // namespace lorvanta::test
