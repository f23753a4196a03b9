#pragma once

// What the window keeps to describe the rows of its list: the describer of
// texts and items, the file facts behind it and the icon pictures.

#include "commands/engine.h"
#include "core/describe/fileicons.h"
#include "core/describe/fileprobe.h"
#include "core/describe/itemdescription.h"
#include "core/list/sources.h"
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

    // The index the list shows items of; its changes are followed.
    const IndexCollection* index = nullptr;
    quint64 indexRevision = 0;
    // An application installed or removed since the index last changed
    // brings or takes its entry, program and icon files: the descriptions
    // and file facts are looked up again, and the icon pictures that fell
    // back to the default icon made again, before anything is described.
    void followIndex() {
        if (!index || index->revision() == indexRevision) return;
        indexRevision = index->revision();
        describer.clear();
        icons.clear();
        cache.filesChanged();
    }
};

} // namespace lorvanta
