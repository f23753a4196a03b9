// The launcher's entry point: the single instance, the start-up order, the
// messages of second starts and the orderly shutdown that saves everything.

#include "app/desktopservices.h"
#include "app/exitsave.h"
#include "app/keywordhotkeys.h"
#include "app/launcherplugins.h"
#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "app/noticesink.h"
#include "app/settingswindows.h"
#include "app/subsystems.h"
#include "appearance/skins/skinfile.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/corestate.h"
#include "core/ini/atomicfile.h"
#include "core/ini/savefailure.h"
#include "core/list/candidatelist.h"
#include "core/list/recentdocs.h"
#include "core/util/notices.h"
#include "index/fileindex.h"
#include "index/iconprecacher.h"
#include "index/indexcommands.h"
#include "index/indexservice.h"
#include "keywords/autoimport.h"
#include "pane/icons/iconthemefiles.h"
#include "pane/resultpane.h"
#include "platform/linux/inotifywatch.h"
#include "platform/linux/linuxenvironment.h"
#include "platform/linux/linuxplatform.h"
#include "plugins/scriptplugins.h"
#include "shell/commandline.h"
#include "shell/datafolderlock.h"
#include "shell/desktopfiles.h"
#include "shell/dropword.h"
#include "shell/instance.h"
#include "shell/priority.h"
#include "shell/signals.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QTextStream>
#include <deque>
#include <memory>
#include <optional>

using namespace lorvanta;

namespace {

// Ends every dialog that is open: its exec() returns as if it was closed
// without an answer.
void closeOpenDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
}

// The single instance once it runs: everything it owns, built in start-up
// order and taken apart by shutdown().
//
// Start-up runs from the event loop, and the messages of second starts and
// the shutdown signals are connected before it: a question that start-up
// asks runs a loop of its own, and what arrives meanwhile is neither lost
// nor left without effect. Messages wait until the launcher is ready and then
// run in order. "-exit" or SIGTERM while the settings are being read (the
// backup question) ends the program at once, without writing anything: nothing
// was loaded that could be saved, and the question comes again next time.
class Launcher {
public:
    Launcher(const FirstStart& start, platform::LinuxPlatform& os, const DataFolder& folder,
             SingleInstance& instance)
        : start_(start), os_(os), folder_(folder), core_(folder_, os.platform()),
          recent_(recentDocumentsPath(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath())) {
        QObject::connect(&instance, &SingleInstance::messageReceived,
                         [this](int number, const QString& text, const QString& activation) {
                             receive(InstanceMessage(number, text, activation));
                         });
        QObject::connect(&signals_, &SignalBridge::shutdownRequested, [this] { terminate(); });
    }
    // The pre-cacher's worker asks the window's file icons: it ends first.
    ~Launcher() {
        if (iconCacher_) iconCacher_->stop();
    }

    // From the event loop; ends the loop itself when the launcher is not to
    // run (the backup prompt's "Open folder", an end asked for meanwhile).
    void start() {
        if (abandoned_) return;
        // Said at start, not after the first lost save.
        if (const IoStatus usable = folder_.check(); !usable.ok())
            notices::post(QStringLiteral("Lorvanta cannot keep its files"),
                          usable.detail() +
                              QStringLiteral("\n\nNothing the launcher saves can be kept "
                                             "until this is mended."));
        // A save killed halfway leaves its temporary file; only this single
        // instance writes these files, so none is being written now.
        removeStaleSavingFiles(ownDataFiles(folder_.path()) +
                               QStringList{autostartEntryPath(), openWithEntryPath()});
        const SettingsFile::ReadResult read = core_.file.ReadSettings(false);
        reading_ = false;
        if (abandoned_) {
            QTextStream err(stderr);
            err << "lorvanta: ended during start-up; nothing was read or saved";
            if (!waiting_.empty())
                err << ", " << waiting_.size() << " handed-over message(s) were not run";
            err << "\n";
            for (const notices::Notice& n : notices::takePending())
                err << "lorvanta: " << n.caption << ": " << n.text << "\n";
            return;
        }
        if (read == SettingsFile::ReadResult::Exit) {
            QCoreApplication::exit(0);
            return;
        }
        Setup& s = core_.setup;
        if (start_.safeMode) s.ignorenetwork = true;
        // A fresh install looks as its default skin was made to (rows, fonts,
        // colours): the skin is chosen as the first-run wizard would. Stored
        // settings keep what they hold.
        if (read == SettingsFile::ReadResult::FirstRun)
            LoadSkinFile(s, s.skinname, true, os_.platform().environment.programFolder(),
                         QApplication::palette());
        // The hotkeys and the Super-key gestures start with the shell, the
        // index after it; the first-run wizard once the window shows.
        applyPriority(s.priority);
        // The automatic keyword import reads on its worker either way and
        // merges here once the event loop runs; `importurlfast` only starts
        // it before the window.
        if (s.importurlfast) startAutoImport();
        const QString program =
            os_.platform().environment.programFolder() + QStringLiteral("lorvanta");
        setAutostart(s.autostart, program);
        setOpenWithEntry(s.sendtomenu, program);

        ListSources sources{&index_, nullptr, nullptr, nullptr, nullptr, &recent_};
        subsystems_.fillSources(sources);
        window_ =
            std::make_unique<LauncherWindow>(core_, folder_, os_.platform(), expansion_,
                                             subsystems_, scheduler_, clock_, random_, sources);
        // What core code must tell the user (and what it told during start-up)
        // goes to the window from here on.
        sink_ = std::make_unique<NoticeSink>(*window_, [this](const QString& text) {
            window_->toast(text);
            return window_->toastPanel().text() == text;
        });
        sink_->attach();
        // The services need the window, and the window needs them first.
        expansion_.bind(*window_, window_->previousWindow(), os_.platform().sound);
        subsystems_.attach(*window_, expansion_, start_.safeMode);
        QObject::connect(window_.get(), &LauncherWindow::closeRequested, [this] { shutdown(); });
        QObject::connect(qApp, &QGuiApplication::commitDataRequest,
                         [this](QSessionManager&) { core_.file.WriteSettings(false); });

        // An alarm or timer that fell due while the launcher was not running
        // fires on the first tick.
        window_->engine().timers.start();
        shell_ = std::make_unique<LauncherShell>(core_, folder_, os_.platform(), *window_,
                                                 scheduler_, clock_);
        subsystems_.setShell(*shell_);
        if (start_.safeMode) window_->setNewWord(QStringLiteral(" Started in safemode"));
        const bool silent = start_.silent && s.hide;
        shell_->start(silent, start_.safeMode);
        importHotkeys_.setManager(&shell_->hotkeys());
        if (!s.importurlfast) startAutoImport();
        if (!silent) window_->showAndFocus();
        if (!start_.sentPath.isEmpty()) window_->addDroppedPath(start_.sentPath);
        startIndex();
        startSettings(read == SettingsFile::ReadResult::FirstRun || start_.wizard);
        if (!start_.safeMode) fireStartUpKeys();
        ready_ = true;
        // What second starts sent while start-up was busy.
        runWaiting();
    }

    // The orderly exit: once, whatever asked for it.
    void shutdown() {
        if (closing_) return;
        closing_ = true;
        // Notices now wait: the exit tells them itself once its saves are done.
        sink_->detach();
        window_->setClosing();
        // Their changes are in memory already and go with the save below.
        if (settings_) {
            settings_->closeAll();
            window_->setSettingsWindows(nullptr);
            shell_->setSettingsWindows(nullptr);
        }
        window_->engine().timers.stop();
        // Its download ends on the closing flag; nothing it read is merged.
        if (autoImport_) autoImport_->close();
        shell_->stop();
        importHotkeys_.setManager(nullptr);
        window_->hide();
        if (indexService_) indexService_->shutdown();
        if (iconCacher_) iconCacher_->stop();
        // Background work ends with the event loop; nothing is freed under it.
        // A failed save asks whether to try again, unless a signal asked for
        // the end: a question then could hold up the end of the session.
        const IoStatus saved =
            saveSettingsAtExit(core_.file, os_.platform().dialogs, [this] { return !signalled_; });
        // The clip store last, after the settings and the notes.
        subsystems_.stop();
        if (!saved.ok())
            QTextStream(stderr) << "lorvanta: the settings could not be saved: " << saved.detail()
                                << "\n";
        tellWhatWasNotSaid();
        // "-edit": the file opens once it holds everything, in the user's editor.
        if (window_->engine().minus.editSettingsAtExit()) {
            platform::LaunchRequest edit;
            edit.file = core_.file.settingsPath();
            os_.platform().launcher.shellExecute(edit);
        }
        // Start-up runs from the event loop, so the loop runs whenever this
        // does; ending it also ends the loop of any dialog open now.
        QCoreApplication::exit(saved.ok() ? 0 : 1);
    }

private:
    void receive(const InstanceMessage& m) {
        if (closing_ || abandoned_) return;
        if (reading_ && m.number == message::Close) {
            abandon();
            return;
        }
        if (!ready_) {
            waiting_.push_back(m);
            // A close while a dialog of the last start-up steps is open (a
            // start-up keyword's): what came before it runs first.
            if (m.number == message::Close && shell_) runWaiting();
            return;
        }
        handle(m);
    }

    // The messages that waited for start-up, in order, until one ends the launcher.
    void runWaiting() {
        while (!waiting_.empty() && !closing_) {
            const InstanceMessage m = std::move(waiting_.front());
            waiting_.pop_front();
            handle(m);
        }
    }

    // SIGTERM, SIGINT, SIGHUP: the end, without questions.
    void terminate() {
        if (abandoned_) return;
        signalled_ = true;
        if (reading_ || !shell_) {
            abandon();
            return;
        }
        // A question of the exit itself is answered "Quit".
        if (closing_) {
            closeOpenDialogs();
            return;
        }
        shutdown();
    }

    // Ends the program during start-up: the questions open now end, and any
    // later one returns at once.
    void abandon() {
        abandoned_ = true;
        closeOpenDialogs();
        QCoreApplication::exit(0);
    }

    // The notices posted during the exit (a backup, the notes, the clips
    // that could not be written): on standard error, and in one message
    // unless the session is ending.
    void tellWhatWasNotSaid() {
        const QList<notices::Notice> left = notices::takePending();
        if (left.isEmpty()) return;
        QStringList texts;
        for (const notices::Notice& n : left) {
            QTextStream(stderr) << "lorvanta: " << n.caption << ": " << n.text << "\n";
            texts << n.text;
        }
        if (!signalled_) os_.platform().dialogs.message(left.first().caption, texts.join(u"\n\n"));
    }

    void handle(const InstanceMessage& m) {
        shell_->setActivation(m.activation);
        message(m.number, m.text);
        shell_->setActivation({});
    }

    void message(int number, const QString& text) {
        if (closing_) return;
        switch (number) {
        case message::SendTo:
            window_->showAndFocus();
            window_->addDroppedPath(text);
            break;
        case message::Open:
            shell_->openMessage();
            break;
        case message::HotOpen:
            shell_->hotOpenMessage();
            break;
        case message::Command:
            runExternal(text);
            break;
        case message::Hide:
            shell_->hideMessage();
            break;
        case message::Input:
            window_->externalInput(text, false, false);
            break;
        case message::InputSelect:
            window_->externalInput(text, false, true);
            break;
        case message::Close:
            shutdown();
            break;
        case message::Toggle:
            shell_->toggle();
            break;
        default:
            break;
        }
    }

    // Run as the input, without history, sound or waiting.
    void runExternal(const QString& text) {
        if (closing_ || text.trimmed().isEmpty()) return;
        ExecuteFlags f;
        f.forcenohist = f.forcasync = f.forcenosound = true;
        window_->engine().execution.DoExecute(text, f);
    }

    // The index: its cache, its rebuilds on start-up, focus and idle time,
    // and its commands.
    void startIndex() {
        IndexService::Context context;
        context.dataFolder = folder_.path();
        context.programFolder = os_.platform().environment.programFolder();
        context.env = QProcessEnvironment::systemEnvironment();
        context.safeMode = start_.safeMode;
        context.expand = [this](const QString& text) {
            return window_->engine().expander.ExpandBasic(text, false);
        };
        context.idleTime = [this] { return os_.platform().system.idleMilliseconds(); };
        context.folderWatch = &folderWatch_;
        indexService_ =
            std::make_unique<IndexService>(core_.setup, index_, clock_, std::move(context));
        registerIndexCommands(window_->engine().dispatcher, *indexService_, *window_, scheduler_);
        shell_->setFocusHook([this] { indexService_->activated(); });
        indexService_->start();
        iconCacher_ = std::make_unique<IconPreCacher>(core_.setup, clock_, window_->iconWarmer(),
                                                      start_.safeMode);
        iconCacher_->start(core_.history, core_.store);
    }

    // The settings dialog, the keyword editor, the wizard and the about box;
    // the wizard opens at once on a first start or "-wizard".
    void startSettings(bool wizard) {
        SettingsWindows::Parts p;
        p.core = &core_;
        p.window = window_.get();
        p.hotkeys = &shell_->hotkeys();
        p.platform = &os_.platform();
        p.programFolder = os_.platform().environment.programFolder();
        p.dataFolder = folder_.path();
        if (LauncherPlugins* plugins = subsystems_.extensions().plugins)
            p.plugins = &plugins->plugins();
        p.pluginsChanged = [this] {
            window_->forgetDescriptions();
            window_->reloadPlugins();
        };
        p.indexNow = [this] {
            indexService_->settingsApplied();
            indexService_->indexNow();
        };
        p.indexCount = [this] { return indexService_->countText(true); };
        p.expand = [this](const QString& text) {
            return window_->engine().expander.ExpandBasic(text, false);
        };
        p.shellApplied = [this](const SetupKeyDef& key) { settingApplied(key); };
        p.testImport = [this] { startAutoImport(true); };
        p.waylandSession = QGuiApplication::platformName() == u"wayland" ||
                           qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
        settings_ = std::make_unique<SettingsWindows>(std::move(p));
        window_->setSettingsWindows(settings_.get());
        shell_->setSettingsWindows(settings_.get());
        if (wizard) settings_->openWizard();
    }

    // What a setting changed in the dialog means outside the window.
    void settingApplied(const SetupKeyDef& key) {
        const Setup& s = core_.setup;
        const QStringView name(key.name);
        const QString program =
            os_.platform().environment.programFolder() + QStringLiteral("lorvanta");
        if (name == u"autostart")
            reportSave(setAutostart(s.autostart, program), *window_);
        else if (name == u"sendtomenu")
            reportSave(setOpenWithEntry(s.sendtomenu, program), *window_);
        else if (name == u"priority")
            applyPriority(s.priority);
        else if (QLatin1String(key.owner) == u"notes")
            subsystems_.notesSettingsChanged();
        else if (name == u"alwaystrayicon" && s.alwaystrayicon)
            shell_->showHide().AddIcon();
        else if (name == u"alwaystrayicon" && window_->isVisible())
            shell_->showHide().RemoveIcon(false);
    }

    // The keyword file `importurl` names, imported on the import worker (not
    // in safe mode). Its outcome is not shown at start-up; why nothing came
    // goes to the log.
    void startAutoImport(bool test = false) {
        if (!test && (start_.safeMode || core_.setup.importurl.trimmed().isEmpty())) return;
        if (autoImport_ && autoImport_->running()) {
            if (test) window_->toast(QStringLiteral("An import is running already"));
            return;
        }
        autoImport_ = std::make_unique<AutoImporter>(core_.store, core_.setup, folder_.path(),
                                                     &importHotkeys_);
        QObject::connect(autoImport_.get(), &AutoImporter::finished,
                         [this, test](const AutoImportResult& r) { autoImported(r, test); });
        if (!autoImport_->start() && test)
            window_->toast(QStringLiteral("There is no address or file to import from"));
    }

    // At start-up the outcome goes to the log; the settings' "Test" shows it.
    void autoImported(const AutoImportResult& r, bool test) {
        if (closing_) return;
        if (test)
            window_->toast(r.detail.isEmpty() ? r.message
                                              : r.message + QStringLiteral(" ") + r.detail);
        if (r.added + r.replaced == 0) {
            if (!r.detail.isEmpty() && !test)
                QTextStream(stderr) << "lorvanta: automatic keyword import: " << r.detail << "\n";
            return;
        }
        if (settings_) settings_->keywordsChanged();
        // Saved at once, as every change of the keywords is.
        if (!window_) {
            reportSave(core_.file.WriteSettings(false));
            return;
        }
        window_->forgetDescriptions();
        reportSave(core_.file.WriteSettings(false), *window_,
                   QStringLiteral("Keywords imported automatically but not saved"));
    }

    void fireStartUpKeys() {
        using T = FirstStart::Text;
        if (start_.textAction == T::Execute)
            runExternal(start_.text);
        else if (start_.textAction == T::Input)
            window_->externalInput(start_.text, false, false);
        else if (start_.textAction == T::InputSelectAll)
            window_->externalInput(start_.text, false, true);
        for (const QString& line : startupLines(core_.setup.startup))
            runExternal(line);
    }

    FirstStart start_;
    platform::LinuxPlatform& os_;
    DataFolder folder_;
    CoreState core_;
    XbelRecentDocuments recent_;
    FileIndex index_;
    platform::InotifyWatch folderWatch_;
    std::unique_ptr<IndexService> indexService_;
    std::unique_ptr<IconPreCacher> iconCacher_;
    DesktopExpansionServices expansion_;
    EventLoopScheduler scheduler_;
    SystemClock clock_;
    Subsystems subsystems_{core_, folder_, os_.platform(), scheduler_, clock_};
    SystemRandom random_;
    SignalBridge signals_;
    std::unique_ptr<LauncherWindow> window_;
    std::unique_ptr<NoticeSink> sink_;
    std::unique_ptr<LauncherShell> shell_;
    std::unique_ptr<SettingsWindows> settings_;
    ManagerHotkeyHooks importHotkeys_;
    // Declared after what it merges into and reports to: it ends first.
    std::unique_ptr<AutoImporter> autoImport_;
    std::deque<InstanceMessage> waiting_;
    // Until the settings are read: an end asked for now ends at once.
    bool reading_ = true;
    bool ready_ = false;
    bool abandoned_ = false;
    bool signalled_ = false;
    bool closing_ = false;
};

// The hand-over of a second start; it needs no application object.
int handOver(SingleInstance& instance, const InstanceMessage& m) {
    if (!instance.errorString().isEmpty() && !QFileInfo::exists(instance.lockPath())) {
        QTextStream(stderr) << "lorvanta: " << instance.errorString() << "\n";
        return 1;
    }
    if (instance.send(m)) return 0;
    QTextStream(stderr) << "lorvanta: nothing was handed over: " << instance.errorString() << "\n";
    return 1;
}

// The hand-over of a start that finds its data folder held by a launcher on
// another runtime folder.
int handOverToHolder(DataFolderLock& lock, const DataFolder& folder, const InstanceMessage& m) {
    if (lock.handOver(m)) return 0;
    QTextStream out(stderr);
    out << "lorvanta: the data folder " << folder.path() << " is in use by another Lorvanta";
    if (lock.holderProcess() > 0) out << " (process " << lock.holderProcess() << ")";
    out << "; nothing was handed over to it: " << lock.errorString() << "\n";
    return 1;
}

} // namespace

// Usually started by the front program "lorvanta" when no instance listens.
// Whether this process is the instance is settled before any application
// object exists, so that a second start opens no display connection.
int main(int argc, char** argv) {
    const CommandLine cl = readCommandLine(argc, argv);
    if (const std::optional<int> code = answerByItself(cl, QStringLiteral(PROJECT_VERSION_TEXT)))
        return *code;
    // The lock file records the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("Lorvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    std::unique_ptr<QApplication> app; // outlives the instance's socket
    SingleInstance instance;
    if (!instance.takeLock()) return handOver(instance, cl.second);
    // One launcher per data folder too, whatever runtime folder a start sees
    // (one without $XDG_RUNTIME_DIR sees another than the session's). "-exit"
    // makes no folder: none can be held where there is none.
    const platform::LinuxEnvironment environment;
    const DataFolder folder(environment, cl.first.exitAtOnce ? DataFolder::Create::Never
                                                             : DataFolder::Create::IfMissing);
    DataFolderLock dataLock;
    const DataFolderLock::Result held = dataLock.take(folder.path(), instance.folder());
    if (held == DataFolderLock::Result::HeldElsewhere)
        return handOverToHolder(dataLock, folder, cl.second);
    if (cl.first.exitAtOnce) return 0;
    // A folder that cannot hold a file cannot hold the settings either, and
    // start-up says so; a second launcher there could save nothing.
    if (held == DataFolderLock::Result::Unavailable)
        QTextStream(stderr) << "lorvanta: " << dataLock.errorString() << "\n";
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        QTextStream(stderr) << "lorvanta: no display to show the launcher on\n";
        return 1;
    }
    // The arguments are the launcher's own: Qt gets none of them, or a "-r"
    // text such as "xterm -display :1" would move the launcher elsewhere.
    int qtArgc = 1;
    app = std::make_unique<QApplication>(qtArgc, argv);
    app->setQuitOnLastWindowClosed(false);
    // The desktop entry's id names the windows: the Wayland app_id and, as
    // the application's name from here on, the X11 window class, so that
    // desktops and window-manager rules find the entry and its icon. The
    // lock file above keeps the short name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.lorvanta.Lorvanta"));
    QCoreApplication::setApplicationName(QStringLiteral("io.github.lorvanta.Lorvanta"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lorvanta"));
    IconThemeFiles::chooseThemeWhenNoneIsSet();
    if (!instance.listen()) {
        QTextStream(stderr) << "lorvanta: " << instance.errorString() << "\n";
        return 1;
    }

    platform::LinuxPlatform os;
    Launcher launcher(cl.first, os, folder, instance);
    QMetaObject::invokeMethod(
        app.get(), [&launcher] { launcher.start(); }, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
