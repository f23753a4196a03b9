#pragma once

// What the window keeps to describe the rows of its list: the describer of
// texts and items, the file facts behind it and the icon pictures.

#include "commands/engine.h"
#include "core/describe/fileicons.h"
#include "core/describe/fileprobe.h"
#include "core/describe/itemdescription.h"
#include "core/util/xdgdirs.h"
#include "launcherwindow.h"
#include "pane/icons/iconcache.h"
#include "platform/platform.h"

#include <QProcessEnvironment>

namespace lorvanta {

struct LauncherWindow::Describing {
    Describing(CoreState& core, Engine& engine, platform::Platform& platform)
        : probe(platform.environment.searchPath(),
                xdgApplicationFolders(QProcessEnvironment::systemEnvironment())),
          icons(probe, platform.environment.homeFolder()),
          describer(core.setup, core.store, engine.expander, platform.environment, icons) {
        describer.setCalculator(&engine.calculator);
    }
    SystemFileProbe probe;
    FileIcons icons;
    ItemDescriber describer;
    IconCache cache;
};

} // namespace lorvanta
