#pragma once

#include "minustargets.h"

#include <QString>

namespace lorvanta {

namespace platform {
struct Platform;
}
struct CoreState;
class DataFolder;
class ExecutionHost;
class Expander;
class IndexCollection;
class Clock;
class Scheduler;
class SettingsFile;

// The commands typed into the input box with a leading minus: "-s" opens the
// settings, "-a name command" adds a keyword, "-report" writes the bug
// report, "-x" quits, and so on. Every test compares a prefix of the
// lower-cased input, so "-quit" closes like "-q"; several lines may match one
// input. What lives in other subsystems goes through MinusTargets and, while
// a subsystem is missing, says it is not available yet.
class MinusCommands {
public:
    // `settings` is null where nothing may be written (dry runs).
    MinusCommands(CoreState& core, SettingsFile* settings, const DataFolder& folder,
                  platform::Platform& platform, ExecutionHost& host, Expander& expander,
                  const Clock& clock, Scheduler& scheduler);

    void setTargets(MinusTargets* targets) { targets_ = targets ? targets : &none_; }
    void setIndex(const IndexCollection* index) { index_ = index; }

    // True when the input was a minus command (the execution is then over).
    bool CheckMinusCommand(const QString& mycmdline);

    // Whether CheckMinusCommand would take the line, without doing anything.
    static bool isMinusCommand(const QString& mycmdline);

    // "-edit" asked for lorvanta.ini to be opened once the exit has saved it.
    bool editSettingsAtExit() const { return editAtExit_; }

    // The version line of "-v".
    static QString versionLine();

private:
    // Each returns true: the line matched.
    bool skin(const QString& r);
    bool addKeyword(const QString& r);
    bool importer(const QString& l, const QString& r);
    bool report();
    bool pluginsFolder();
    bool openFolder(const QString& path);
    // A target that was not there says so in the name the user knows it by.
    void unavailable(bool done, const char* feature);

    CoreState& core_;
    SettingsFile* settings_;
    const DataFolder& folder_;
    platform::Platform& platform_;
    ExecutionHost& host_;
    Expander& expander_;
    const Clock& clock_;
    Scheduler& scheduler_;
    MinusTargets none_;
    MinusTargets* targets_ = &none_;
    const IndexCollection* index_ = nullptr;
    bool editAtExit_ = false;
};

} // namespace lorvanta
