#pragma once

#include "clipboard/clipstore.h"
#include "cliplugins.h"
#include "core/corestate.h"
#include "core/list/candidatelist.h"
#include "core/list/recentdocs.h"
#include "core/util/seams.h"
#include "notes/store/notestore.h"
#include "platform/fake/fakeplatform.h"
#include "platform/linux/linuxenvironment.h"

#include <algorithm>

namespace lorvanta::cli {

// The clip store as it lies on disk, read when the list asks; the settings
// say how many hours of it count.
class StoredClips final : public ClipCollection {
public:
    StoredClips(QString path, const Setup& setup, const Clock& clock)
        : path_(std::move(path)), setup_(setup), clock_(clock) {}
    std::vector<TMyClipItem> clips() const override {
        // Without hours to keep, the launcher neither reads nor writes the store.
        if (setup_.clipboardhours <= 0) return {};
        std::vector<TMyClipItem> clips = readClipStore(path_, clock_.now(), setup_.clipboardhours);
        std::reverse(clips.begin(), clips.end()); // the store keeps the oldest first
        return clips;
    }

private:
    QString path_;
    const Setup& setup_;
    const Clock& clock_;
};

// The data folder loaded read-only, with the real environment and a
// platform that records instead of acting.
struct Loaded {
    explicit Loaded(const QString& data)
        : platform(fake.platformWith(env)),
          folder(data.isEmpty() ? DataFolder(env, DataFolder::Create::Never)
                                : DataFolder::at(data)),
          core(folder, platform),
          recent(
              recentDocumentsPath(env.variable(QStringLiteral("XDG_DATA_HOME")).value_or(QString()),
                                  env.homeFolder())) {
        core.file.setReadOnly(true);
        // A data folder without settings file is empty, not a first run.
        core.file.setLoadFirstRunKeywords(false);
        core.file.ReadSettings(false);
    }

    // What the launcher's list reads: the index given, the recent
    // documents, the notes, the clips and the plugins.
    ListSources sources(const IndexCollection* index) {
        ListSources s;
        s.index = index;
        s.recent = &recent;
        s.notes = &notes;
        s.clips = &clips;
        s.plugins = &plugins.source;
        return s;
    }
    CandidateList makeList(const IndexCollection* index) {
        return CandidateList(core.setup, core.store, core.history, core.pinned, env,
                             sources(index));
    }

    platform::LinuxEnvironment env;
    platform::FakePlatform fake;
    platform::Platform platform;
    DataFolder folder;
    CoreState core;
    XbelRecentDocuments recent;
    SystemClock clock;
    // Notes and clips are read, never written.
    NoteStore notes{core.setup, folder.path(), platform.shell, clock};
    StoredClips clips{folder.file(QStringLiteral("c.dat")), core.setup, clock};
    CliPlugins plugins{folder, core, platform, clock};
};

} // namespace lorvanta::cli
