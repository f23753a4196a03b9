/*
 * Sets up a launcher window with its subsystems over the temporary folder and a manually advanced
 * scheduler. SetUp reads settings, builds the subsystems, lets them fill the list sources the
 * window is built with, binds expansion to the window and attaches the subsystems. Tests add
 * keywords with keyword(), run input with run() and read the list with rowsFor() and rowOf().
 */
#pragma once

// The launcher window with its subsystems attached, as the program builds
// them, over a temporary data folder and the recording platform.

#include "app/desktopservices.h"
#include "app/launcherwindow.h"
#include "app/subsystems.h"
#include "commands/engine.h"
#include "core/corestate.h"
#include "core/list/listitems.h"
#include "testsupport.h"

namespace lorvanta::test {

struct SubsystemsTest : ::testing::Test {
    TempDataFolder dir;
    // Declared after dir, so the folder's path exists when this and core are initialised.
    DataFolder folder = DataFolder::at(dir.path());
    CoreState core{folder, dir.fake.platform()};
    DesktopExpansionServices expansion;
    ManualScheduler scheduler;
    SystemClock clock;
    SequenceRandom random{{0}};
    std::unique_ptr<Subsystems> subsystems;
    std::unique_ptr<LauncherWindow> window;

    void SetUp() override {
        core.file.ReadSettings(false);
        // Set after ReadSettings so a value read from the settings file cannot override it.
        core.setup.hide = false;
        subsystems =
            std::make_unique<Subsystems>(core, folder, dir.fake.platform(), scheduler, clock);
        ListSources sources;
        subsystems->fillSources(sources);
        window = std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion,
                                                  *subsystems, scheduler, clock, random, sources);
        expansion.bind(*window, window->previousWindow(), dir.fake.platform().sound);
        subsystems->attach(*window, expansion, false);
        window->show();
    }
    void TearDown() override { subsystems->stop(); }

    void keyword(const char* name, const char* command) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(name);
        w->command = s(command);
        core.store.append(std::move(w));
        // Rebuilt after each append so the new keyword is matched by the input.
        core.store.rebuildTagList();
    }
    void run(const QString& text) { window->engine().execution.DoExecute(text); }
    // The rows the list shows for `text`.
    QStringList rowsFor(const char* text) {
        window->input().setText(s(text));
        window->showListForInput();
        QStringList rows;
        for (const ListRow& row : window->engine().list.rows().rows())
            rows << row.text;
        return rows;
    }
    // Searches the rows left by the last rowsFor call; the first exact match wins, -1 if none.
    int rowOf(const QString& text) {
        const RowList& rows = window->engine().list.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).text == text) return i;
        return -1;
    }
};

} // namespace lorvanta::test
