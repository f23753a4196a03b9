#pragma once

// Settings for tests that start the real launcher: the keyword "mark" runs
// a script that notes its parameters in `marks`, which shows that a command
// arrived and ran. No instance takes the hotkey: tests share one X server.

#include "core/corestate.h"
#include "core/keywords/exeword.h"
#include "testsupport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace lorvanta::test {

inline void writeMarkSettings(TempDataFolder& dir, const QString& marks,
                              const std::function<void(CoreState&)>& adjust = {}) {
    const QString script = dir.root() + s("/mark.sh");
    writeFile(script, "#!/bin/sh\necho \"$*\" >> \"" + marks.toUtf8() + "\"\n");
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CoreState core(DataFolder::at(dir.path()), dir.fake.platform());
    core.file.ReadSettings(false);
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("mark");
    w->command = script;
    core.store.append(std::move(w));
    core.setup.hide = false;
    core.setup.hotkey = 0;
    if (adjust) adjust(core);
    EXPECT_TRUE(core.file.WriteSettings(false).ok());
}

} // namespace lorvanta::test
