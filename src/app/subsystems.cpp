#include "subsystems.h"

#include "app/desktopservices.h"
#include "app/launcherplugins.h"
#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "app/noteswiring.h"
#include "clipboard/clipboardhistory.h"
#include "clipboard/clipcommands.h"
#include "clipboard/clipmenu.h"
#include "clipboard/clipwatcher.h"
#include "commands/engine.h"
#include "commands/system/systemcommands.h"
#include "commands/text/textclipboard.h"
#include "commands/text/textcommands.h"
#include "commands/windows/windowcommands.h"
#include "core/corestate.h"
#include "core/ini/atomicfile.h"
#include "core/list/sources.h"
#include "notes/backup/notesbackup.h"
#include "notes/monitor/notesmonitor.h"
#include "notes/notecommands.h"
#include "notes/store/notestore.h"
#include "notes/window/notesviewer.h"
#include "notes/window/noteswindow.h"
#include "platform/linux/dialogcaption.h"
#include "platform/linux/inotifywatch.h"
#include "platform/platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <unistd.h>

namespace lorvanta {

namespace {

// Clips towards the notes, as "-n" adds text: with its message.
class NotesForClips final : public ClipNotesTarget {
public:
    void attach(NoteCommands& notes) { notes_ = &notes; }
    bool appendToDefaultNote(const QString& text) override {
        return notes_ && notes_->OpenNotes(text);
    }
    bool appendToNote(const QString& name, const QString& text) override {
        return notes_ && notes_->OpenNotes(name + QStringLiteral(": ") + text);
    }
    bool saveAsNewNote(const QString& text) override {
        return notes_ && notes_->SaveAsNewNote(text);
    }

private:
    NoteCommands* notes_ = nullptr;
};

} // namespace

struct Subsystems::Parts {
    Parts(CoreState& core, const DataFolder& folder, platform::Platform& platform,
          Scheduler& scheduler, const Clock& clock)
        : core(core), platform(platform),
          notes(core.setup, folder.path(), platform.shell, clock, noteHooks()),
          notesBackup(core.setup, notes, folder.path(), clock), notesMonitor(notes, notesWatch),
          viewer([this] { return makeNotesWindow(); }),
          text(platform.keySender, scheduler, textClipboard),
          clips(core.setup, clock, folder.file(QStringLiteral("c.dat"))), clock(clock),
          scheduler(scheduler), windowOps(platform.windows, platform.focus, ::getpid()),
          appList(windowOps), plugins(core, folder, platform, scheduler) {}

    NoteStore::Hooks noteHooks() {
        NoteStore::Hooks hooks;
        hooks.expandPath = [this](const QString& path) {
            return window ? window->engine().expander.ExpandBasic(path, false) : path;
        };
        hooks.saveSettings = [this] { return core.file.WriteSettings(false); };
        // Files are read after the notes window's edits are in them.
        hooks.savePendingEdits = [this] {
            if (NotesWindow* w = viewer.window()) w->SaveNotes();
        };
        hooks.editorLineCount = [this](const QString& file) -> std::optional<int> {
            NotesWindow* w = viewer.window();
            if (!w || w->currentFile() != file) return std::nullopt;
            return w->editorLineCount();
        };
        // A named note was written: the zip backup when one is due.
        hooks.noteWritten = [this](const QString&) { notesBackup.NotesBackupCheck(); };
        return hooks;
    }

    // The notes window on first use, owned by the launcher window.
    NotesWindow* makeNotesWindow() {
        if (!window || !noteCommands) return nullptr;
        NotesWindowWiring wiring{*window, notes, core, *noteCommands, {}};
        wiring.noteSaved = [this](const QString& file, bool closing) {
            // Our own write is no change by another program.
            notesMonitor.expectWrite(file);
            if (!closing && !notes.isDefaultNote(file)) notesBackup.NotesBackupCheck();
        };
        return lorvanta::makeNotesWindow(wiring);
    }

    CoreState& core;
    platform::Platform& platform;
    LauncherWindow* window = nullptr;
    NoteStore notes;
    NotesBackup notesBackup;
    // Changes other programs make to the notes reach the window.
    platform::InotifyWatch notesWatch;
    NotesMonitor notesMonitor;
    NotesWindowViewer viewer;
    std::unique_ptr<NoteCommands> noteCommands;
    QtTextClipboard textClipboard;
    TextSender text;
    ClipboardHistory clips;
    const Clock& clock;
    NotesForClips notesForClips;
    QtSystemClipboard systemClipboard;
    DialogFileChooser files;
    std::unique_ptr<ClipboardWatcher> watcher;
    Scheduler& scheduler;
    windows::WindowOperations windowOps;
    windows::ApplicationWindowList appList;
    LauncherPlugins plugins;
};

Subsystems::Subsystems(CoreState& core, const DataFolder& folder, platform::Platform& platform,
                       Scheduler& scheduler, const Clock& clock)
    : parts_(std::make_unique<Parts>(core, folder, platform, scheduler, clock)) {
    extensions_.text = &parts_->text;
    extensions_.clips = &parts_->clips;
    extensions_.windows = &parts_->windowOps;
    extensions_.scheduler = &parts_->scheduler;
    extensions_.plugins = &parts_->plugins;
    // The settings backup copies the default note beside it.
    core.file.setNotesBackupSource(&parts_->notes);
}

Subsystems::~Subsystems() = default;

void Subsystems::fillSources(ListSources& sources) {
    sources.notes = &parts_->notes;
    sources.clips = &parts_->clips;
    sources.windows = &parts_->appList;
    sources.plugins = &parts_->plugins.listSource();
}

void Subsystems::attach(LauncherWindow& window, DesktopExpansionServices& expansion,
                        bool safeMode) {
    Parts& p = *parts_;
    window_ = p.window = &window;
    // Where a moved default note and its notes are is known only now that
    // the settings are read; the data folder's own files were swept first.
    removeStaleSavingFiles(p.notes.ownFiles());
    Engine& engine = window.engine();
    p.noteCommands =
        std::make_unique<NoteCommands>(p.notes, p.viewer, window, p.platform.shell, p.core.setup);
    extensions_.notes = p.noteCommands.get();
    p.noteCommands->setTextQuestion([&window](const QString& caption, const QString& prompt) {
        return platform::askText(&window, caption, prompt);
    });
    p.notesForClips.attach(*p.noteCommands);
    p.viewer.follow(p.notesMonitor);
    p.notesMonitor.start();
    registerNoteCommands(engine.dispatcher, *p.noteCommands);
    // Text goes to the window that was in front before the launcher.
    TextCommandServices text;
    text.activateTarget = [&window] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            window.previousWindow().activate();
    };
    registerTextCommands(engine.dispatcher, p.text, engine.expander, window, text);
    // Every typing and paste (rows, after-typing, clips, notes, plugins)
    // waits until the window it is for has the focus.
    p.text.setFocusWait([&window] { return window.previousWindow().keysTarget(); });

    p.clips.startUp(safeMode);
    p.watcher = std::make_unique<ClipboardWatcher>(p.clips, p.platform.clipboard);
    ClipCommandServices clip;
    clip.history = &p.clips;
    clip.clipboard = &p.systemClipboard;
    clip.host = &window;
    clip.clock = &p.clock;
    clip.notes = &p.notesForClips;
    clip.files = &p.files;
    clip.grabSelection = [&expansion] { expansion.grabSelection(false, false); };
    registerClipboardCommands(engine.dispatcher, clip);

    SystemCommandServices system;
    system.updateStateLetters = [&window] { window.updateStateLetters(); };
    system.reapplyDesign = [&window] { window.applyDesign(); };
    system.restartWinKeyHook = [this] {
        if (shell_) shell_->winKeyHook().StartWinKeyHook(true);
    };
    system.setIncognitoMode = [this](bool state, bool toast) {
        if (shell_) shell_->incognito().setIncognitoMode(state, toast);
    };
    system.resetSearch = [&window] { window.resetSearch(); };
    system.moveLauncher = [&window](QPoint topLeft) { window.move(topLeft); };
    registerSystemCommands(engine.dispatcher, p.core.setup, &p.core.file, p.platform, window,
                           system);

    windows::LauncherWindows launcher;
    launcher.previousWindow = [&window, this] {
        const platform::WindowHandle previous = window.previousWindow().handle();
        return previous && parts_->platform.windows.exists(previous) ? previous : 0;
    };
    launcher.ownWindow = [&window] { return platform::WindowHandle(window.winId()); };
    // "$WLORVANTA$": a layout sizes (within the design's limits) and places it.
    const auto ownFacts = [&window] {
        platform::WindowFacts facts;
        facts.handle = platform::WindowHandle(window.winId());
        facts.frame = window.frameGeometry();
        facts.client = window.geometry();
        return facts;
    };
    launcher.arrangeLauncher = [this, &window, ownFacts](const windows::Layout& layout) {
        const std::optional<QRect> frame =
            windows::arrangedFrame(layout, ownFacts(), parts_->platform.windows.monitors());
        if (!frame) return false;
        window.placeLauncher(*frame);
        return true;
    };
    launcher.launcherGeometryText = [this, ownFacts] {
        return windows::geometryText(ownFacts(), parts_->platform.windows.monitors());
    };
    registerWindowCommands(engine.dispatcher, p.windowOps, window, launcher);
    p.plugins.attach(window, extensions_);
    p.plugins.startUp();
    window.attach(extensions_);
    expansion.attach(extensions_);
}

void Subsystems::notesSettingsChanged() {
    // The watch follows `notesmonitor` and `noteslocation`; an open window
    // takes the font and colours.
    parts_->notesMonitor.start();
    if (NotesWindow* w = parts_->viewer.window()) w->UpdateNotesDesign();
}

void Subsystems::stop() {
    // The shown note's last edits, after the settings and the default note's
    // copy were written.
    if (NotesWindow* notes = parts_->viewer.window()) notes->SaveNotes(true);
    parts_->notesMonitor.stop();
    parts_->plugins.stop();
    parts_->watcher.reset();
    parts_->clips.shutDown();
}

// A chosen clip goes onto the clipboard as the newest clip; with
// `clipautopaste` it is pasted into the window that was in front.
bool Subsystems::useClip(const TMyClipItem& clip) {
    Parts& p = *parts_;
    const QString text = p.clips.useClip(clip);
    QGuiApplication::clipboard()->setText(text);
    if (!window_) return true;
    // The clip is for the window the user came from.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        window_->previousWindow().activate();
    if (p.core.setup.clipautopaste && !p.text.WaitClipboardThenPaste(text))
        window_->toast(typingUnavailableMessage());
    return true;
}

void Subsystems::setShell(LauncherShell& shell) {
    shell_ = &shell;
    shell.setNotesWindow([this]() -> QWidget* { return parts_->viewer.window(); });
}

bool Subsystems::runScriptItem(const TMyScriptItem& item, int action) {
    return parts_->plugins.runItem(item, action);
}

bool Subsystems::pluginEnter(const QString& input) {
    return parts_->plugins.enterPressed(input);
}

// The note commands say themselves what went wrong (a missing note, no
// text editor); execution has nothing to add.
bool Subsystems::openNote(const TMyNoteItem& note) {
    if (!parts_->noteCommands) return false;
    parts_->noteCommands->openNoteRow(note);
    return true;
}

// Switching to a window puts the launcher away first, so that it does not
// take the focus back.
bool Subsystems::activateWindow(const TMyWindowItem& window) {
    if (!window_) return false;
    if (!parts_->platform.windows.exists(window.hand)) {
        window_->toast(QStringLiteral("The window has been closed"));
        return true;
    }
    window_->hideWindow();
    parts_->windowOps.activate(window.hand);
    return true;
}

bool Subsystems::bringRunningInstanceToFront(const QString& program) {
    return parts_->windowOps.findRunningProgram(program, true);
}

bool Subsystems::sendText(const QString& text, int kind, const QString& richFile) {
    return parts_->text.sendText(text, kind, richFile);
}

} // namespace lorvanta
