/*
 * Implements every platform interface for tests. Each call writes one line through
 * FakePlatform::record and answers from FakePlatform's public fields, so a test sets fields, runs
 * code, and then checks the recorded lines. FakePlatform::Impl owns one object of each class, and
 * all of them refer back to the same FakePlatform. The Platform handed to code under test is built
 * from references to those objects plus windowTable. Helper methods let a test press hotkeys,
 * refuse them or feed raw keys through the handlers that code registered.
 */
#include "fakeplatform.h"

namespace lorvanta::platform {

namespace {

class FakeEnvironment final : public Environment {
public:
    explicit FakeEnvironment(FakePlatform& f) : f_(f) {}
    QString programFolder() const override { return f_.programFolder; }
    QString configFolder() const override { return f_.configFolder; }
    QString homeFolder() const override { return f_.homeFolder; }
    // An exact name match wins. Failing that, the first key in the map's order that matches
    // without regard to case is used, and std::nullopt means the variable is not set.
    std::optional<QString> variable(const QString& name) const override {
        if (const auto it = f_.variables.constFind(name); it != f_.variables.cend()) return *it;
        for (auto it = f_.variables.cbegin(); it != f_.variables.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        return std::nullopt;
    }
    QStringList searchPath() const override { return f_.searchPath; }

private:
    FakePlatform& f_;
};

class FakeDialogs final : public Dialogs {
public:
    explicit FakeDialogs(FakePlatform& f) : f_(f) {}
    // Answers come from the queue the test filled, in order, and -1 once it is empty. The text is
    // not recorded, only the caption, the buttons and the answer.
    int question(const QString& caption, const QString& text, const QStringList& buttons) override {
        Q_UNUSED(text);
        const int answer = f_.nextAnswer();
        f_.record(
            QStringLiteral("question %1 [%2] -> %3").arg(caption, buttons.join(u'|')).arg(answer));
        return answer;
    }
    void message(const QString& caption, const QString& text) override {
        f_.record(QStringLiteral("message %1: %2").arg(caption, text));
    }

private:
    FakePlatform& f_;
};

class FakeShell final : public Shell {
public:
    explicit FakeShell(FakePlatform& f) : f_(f) {}
    bool openFolder(const QString& path) override {
        f_.record(QStringLiteral("openFolder ") + path);
        return true;
    }
    bool showItem(const QString& path) override {
        f_.record(QStringLiteral("showItem ") + path);
        return true;
    }
    // Every path gets the same application list.
    QList<Application> applicationsFor(const QString&) override { return f_.applications; }
    bool openWith(const QString& id, const QString& path) override {
        f_.record(QStringLiteral("openWith %1 %2").arg(id, path));
        return true;
    }
    bool moveToTrash(const QString& path) override {
        f_.record(QStringLiteral("moveToTrash ") + path);
        return true;
    }
    bool offersProperties() override { return f_.propertiesOffered; }
    bool showProperties(const QString& path) override {
        f_.record(QStringLiteral("showProperties ") + path);
        return true;
    }

private:
    FakePlatform& f_;
};

class FakeProcessControl final : public ProcessControl {
public:
    explicit FakeProcessControl(FakePlatform& f) : f_(f) {}
    void exitProcess(int code) override { f_.record(QStringLiteral("exitProcess %1").arg(code)); }

private:
    FakePlatform& f_;
};

QString showName(ShowCommand s) {
    switch (s) {
    case ShowCommand::Normal:
        return QStringLiteral("normal");
    case ShowCommand::Minimized:
        return QStringLiteral("minimized");
    case ShowCommand::Maximized:
        return QStringLiteral("maximized");
    case ShowCommand::Hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

class FakeLauncher final : public Launcher {
public:
    explicit FakeLauncher(FakePlatform& f) : f_(f) {}
    // A result set for this exact file wins, then launchJudge if set, then launchResult. "
    // elevated" and " action=" appear in the record only when they apply.
    int shellExecute(const LaunchRequest& r) override {
        f_.record(QStringLiteral("shellExecute file=%1 parameters=%2 folder=%3 show=%4%5%6")
                      .arg(r.file, r.parameters, r.folder, showName(r.show),
                           r.elevated ? QStringLiteral(" elevated") : QString(),
                           r.action.isEmpty() ? QString() : QStringLiteral(" action=") + r.action));
        if (const auto it = f_.launchResults.constFind(r.file); it != f_.launchResults.cend())
            return *it;
        return f_.launchJudge ? f_.launchJudge(r) : f_.launchResult;
    }
    QString defaultBrowserEntry() override { return f_.browserEntry; }
    void runAndCapture(const QString& file, const QString& parameters, const QString& folder,
                       int timeoutMs, std::function<void(const QString&)> done) override {
        f_.record(QStringLiteral("runAndCapture file=%1 parameters=%2 folder=%3 timeout=%4")
                      .arg(file, parameters, folder)
                      .arg(timeoutMs));
        done(f_.captureOutput);
    }
    void fetchUrlText(const QString& url, int timeoutMs,
                      std::function<void(const QString&)> done) override {
        f_.record(QStringLiteral("fetchUrlText %1 timeout=%2").arg(url).arg(timeoutMs));
        done(f_.urlText);
    }

private:
    FakePlatform& f_;
};

class FakeSystem final : public System {
public:
    explicit FakeSystem(FakePlatform& f) : f_(f) {}
    bool power(PowerAction a) override {
        // Names are looked up by the enum's value, so their order must follow PowerAction's
        // enumerators.
        static const char* const names[] = {"poweroff", "reboot", "suspend", "hibernate", "logout"};
        f_.record(QStringLiteral("power ") + QString::fromLatin1(names[int(a)]));
        return f_.powerOk;
    }
    bool lockSession() override { return recorded("lockSession"); }
    bool startScreenSaver() override { return recorded("startScreenSaver"); }
    bool monitorOff() override { return recorded("monitorOff"); }
    std::optional<int> emptyTrash() override {
        f_.record(QStringLiteral("emptyTrash"));
        // powerOk also decides this: success reports 0 emptied items, failure reports
        // std::nullopt.
        return f_.powerOk ? std::optional<int>(0) : std::nullopt;
    }
    QStringList ipv4Addresses() override { return f_.ipv4; }
    std::optional<MemoryInfo> memory() override { return f_.memoryInfo; }
    SessionFacts sessionFacts() override { return f_.facts; }

private:
    // Shared by the simple calls: it records the call's name and answers powerOk.
    bool recorded(const char* call) {
        f_.record(QString::fromLatin1(call));
        return f_.powerOk;
    }
    FakePlatform& f_;
};

class FakeSound final : public Sound {
public:
    explicit FakeSound(FakePlatform& f) : f_(f) {}
    void play(const QString& path) override { f_.record(QStringLiteral("sound ") + path); }
    void beep() override { f_.record(QStringLiteral("beep")); }

private:
    FakePlatform& f_;
};

// The active window is the one the test names; activating records the call.
class FakeWindowFocus final : public WindowFocus {
public:
    explicit FakeWindowFocus(FakePlatform& f) : f_(f) {}
    WindowHandle activeWindow() override { return f_.activeWindow; }
    bool activate(WindowHandle window) override {
        // A window the test marked as gone is refused without a record. A successful activation
        // also makes it the keyboard window.
        if (f_.goneWindows.contains(window)) return false;
        f_.record(QStringLiteral("activateWindow %1").arg(window));
        f_.keyboardWindow = window;
        return true;
    }
    QList<WindowHandle> keyboardFocus() override {
        // A keyboard window of 0 means none, so the list is empty.
        return f_.keyboardWindow ? QList<WindowHandle>{f_.keyboardWindow} : QList<WindowHandle>{};
    }
    void keepOffTaskbar(WindowHandle own) override {
        f_.record(QStringLiteral("keepOffTaskbar %1").arg(own));
    }
    std::optional<QRect> geometry(WindowHandle window) override {
        // A gone window has no geometry, even when one is still stored for it.
        if (f_.goneWindows.contains(window) || !f_.windowGeometries.contains(window))
            return std::nullopt;
        return f_.windowGeometries.value(window);
    }
    void present(WindowHandle own, quint32 timestamp) override {
        f_.record(QStringLiteral("presentWindow %1 %2").arg(own).arg(timestamp));
    }
    WindowIconPixels windowIcon(WindowHandle window, int) override {
        return f_.windowIcons.value(window);
    }

private:
    FakePlatform& f_;
};

// Registrations are recorded and kept; the test presses and refuses.
class FakeHotkeys final : public GlobalHotkeys {
public:
    explicit FakeHotkeys(FakePlatform& f) : f_(f) {}
    void setEvents(HotkeyEvents events) override { events_ = std::move(events); }
    bool add(int id, int key, int modifiers) override {
        // The old registration under this id is removed before the checks, so a refused add leaves
        // the id unregistered. The attempt is recorded in every case.
        f_.record(QStringLiteral("hotkeyAdd %1 %2 %3").arg(id).arg(key).arg(modifiers));
        f_.hotkeys.remove(id);
        if (!f_.hotkeysAvailable) return false;
        if (f_.refusedHotkeys.contains(qMakePair(key, modifiers))) return false;
        f_.hotkeys.insert(id, qMakePair(key, modifiers));
        return true;
    }
    void describe(int id, const QString& name, const QString& description) override {
        f_.record(QStringLiteral("hotkeyDescribe %1 %2 %3").arg(id).arg(name, description));
    }
    void remove(int id) override {
        f_.record(QStringLiteral("hotkeyRemove %1").arg(id));
        f_.hotkeys.remove(id);
    }
    bool available() override { return f_.hotkeysAvailable; }
    bool held(int, int) override {
        // Answers true as many times as heldChecks says, then false.
        if (f_.heldChecks <= 0) return false;
        --f_.heldChecks;
        return true;
    }
    void holdKeyboard(quint32 timestamp) override {
        f_.record(QStringLiteral("holdKeyboard %1").arg(timestamp));
    }
    void releaseKeyboard(quint64) override { f_.record(QStringLiteral("releaseKeyboard")); }
    // Kept public so pressHotkey and refuseHotkeyLater can call the handlers the code under test
    // set.
    HotkeyEvents events_;

private:
    FakePlatform& f_;
};

class FakeKeyWatch final : public KeyWatch {
public:
    explicit FakeKeyWatch(FakePlatform& f) : f_(f) {}
    bool start(std::function<void(const RawKey&)> handler) override {
        f_.record(QStringLiteral("keyWatchStart"));
        handler_ = std::move(handler);
        return true;
    }
    void stop() override {
        // A stop is recorded only while a handler is set, so stopping twice records one line.
        if (handler_) f_.record(QStringLiteral("keyWatchStop"));
        handler_ = nullptr;
    }
    std::function<void(const RawKey&)> handler_;

private:
    FakePlatform& f_;
};

// Records every key as "keyPress 0xff0d", "keyTap 0x61", "keyChar é";
// keysyms listed in `unsendableKeys` are refused.
class FakeKeySender final : public KeySender {
public:
    explicit FakeKeySender(FakePlatform& f) : f_(f) {}
    bool available() override { return f_.keysAvailable; }
    bool press(quint32 keysym) override { return key("keyPress", keysym); }
    bool release(quint32 keysym) override { return key("keyRelease", keysym); }
    bool tap(quint32 keysym) override { return key("keyTap", keysym); }
    bool typeCharacter(char32_t c) override {
        // A character is refused when the keysym keysymOfCharacter gives for it is listed as
        // unsendable.
        if (!f_.keysAvailable || f_.unsendableKeys.contains(keysymOfCharacter(c))) return false;
        f_.record(QStringLiteral("keyChar ") + QString::fromUcs4(&c, 1));
        return true;
    }
    void finish() override { f_.record(QStringLiteral("keyFinish")); }

private:
    bool key(const char* what, quint32 keysym) {
        if (!f_.keysAvailable || f_.unsendableKeys.contains(keysym)) return false;
        // The keysym is written in hex, for example "keyTap 0x61".
        f_.record(QStringLiteral("%1 0x%2").arg(QLatin1String(what)).arg(keysym, 0, 16));
        return true;
    }
    FakePlatform& f_;
};

// Records "volume 0.35", "mute 1", "media Next", "pointerMove 10,20",
// "click Left", "driveOpen" and answers from the fake's fields.
class FakeMixer final : public Mixer {
public:
    explicit FakeMixer(FakePlatform& f) : f_(f) {}
    std::optional<double> volume() override { return f_.volume; }
    bool setVolume(double level) override {
        // With no volume set there is no mixer: setting the volume or mute fails, and muted()
        // reports nothing.
        if (!f_.volume) return false;
        f_.volume = level;
        f_.record(QStringLiteral("volume %1").arg(level));
        return true;
    }
    std::optional<bool> muted() override {
        return f_.volume ? std::optional<bool>(f_.muted) : std::nullopt;
    }
    bool setMuted(bool muted) override {
        if (!f_.volume) return false;
        f_.muted = muted;
        f_.record(QStringLiteral("mute %1").arg(int(muted)));
        return true;
    }

private:
    FakePlatform& f_;
};

class FakeMediaPlayers final : public MediaPlayers {
public:
    explicit FakeMediaPlayers(FakePlatform& f) : f_(f) {}
    bool control(MediaAction action) override {
        if (f_.mediaPlayer.isEmpty()) return false;
        // Indexed by the MediaAction value, so the order must follow that enum.
        static const char* const names[] = {"PlayPause", "Stop", "Next", "Previous", "Raise"};
        f_.record(QStringLiteral("media ") + QLatin1String(names[int(action)]));
        return true;
    }
    QString activePlayer() override { return f_.mediaPlayer; }

private:
    FakePlatform& f_;
};

class FakePointer final : public Pointer {
public:
    explicit FakePointer(FakePlatform& f) : f_(f) {}
    std::optional<QPoint> position() override {
        // When pointerOverride is set, every pointer call goes to it, and the fake's own position
        // and record are not used.
        return f_.pointerOverride ? f_.pointerOverride->position() : f_.pointerPosition;
    }
    bool moveTo(QPoint p) override {
        if (f_.pointerOverride) return f_.pointerOverride->moveTo(p);
        // With no position set there is no pointer, and moving or clicking fails.
        if (!f_.pointerPosition) return false;
        f_.pointerPosition = p;
        f_.record(QStringLiteral("pointerMove %1,%2").arg(p.x()).arg(p.y()));
        return true;
    }
    bool click(MouseButton button) override {
        if (f_.pointerOverride) return f_.pointerOverride->click(button);
        if (!f_.pointerPosition) return false;
        f_.record(button == MouseButton::Left ? QStringLiteral("click Left")
                                              : QStringLiteral("click Right"));
        return true;
    }
    std::optional<ScreenColour> pixel(QPoint p) override {
        if (f_.pointerOverride) return f_.pointerOverride->pixel(p);
        if (!f_.pointerPosition) return std::nullopt;
        f_.record(QStringLiteral("pixel %1,%2").arg(p.x()).arg(p.y()));
        return f_.screenColour;
    }

private:
    FakePlatform& f_;
};

class FakeOpticalDrive final : public OpticalDrive {
public:
    explicit FakeOpticalDrive(FakePlatform& f) : f_(f) {}
    Result open() override { return door("driveOpen"); }
    Result close() override { return door("driveClose"); }

private:
    Result door(const char* what) {
        // Only a Done result is recorded; any other result is returned without a line.
        if (f_.driveResult == Result::Done) f_.record(QLatin1String(what));
        return f_.driveResult;
    }
    FakePlatform& f_;
};

} // namespace

struct FakePlatform::Impl {
    explicit Impl(FakePlatform& f)
        : environment(f), dialogs(f), shell(f), process(f), launcher(f), system(f), focus(f),
          hotkeys(f), keys(f), sound(f), keySender(f), mixer(f), media(f), pointer(f), drive(f) {}
    FakeEnvironment environment;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeProcessControl process;
    FakeLauncher launcher;
    FakeSystem system;
    FakeWindowFocus focus;
    FakeHotkeys hotkeys;
    FakeKeyWatch keys;
    FakeSound sound;
    FakeKeySender keySender;
    FakeMixer mixer;
    FakeMediaPlayers media;
    FakePointer pointer;
    FakeOpticalDrive drive;
};

// platform_ is built from impl_'s members, so impl_ has to be constructed first.
FakePlatform::FakePlatform()
    : impl_(std::make_unique<Impl>(*this)),
      platform_(std::make_unique<Platform>(Platform{
          impl_->environment, impl_->dialogs, impl_->shell, impl_->process, impl_->launcher,
          impl_->system, impl_->focus, impl_->hotkeys, impl_->keys, impl_->sound, impl_->keySender,
          impl_->mixer, impl_->media, impl_->pointer, impl_->drive, windowTable})) {}

FakePlatform::~FakePlatform() = default;

// Same services, with the environment replaced, so a test can supply its own variables or folders.
Platform FakePlatform::platformWith(Environment& environment) {
    return Platform{environment,     impl_->dialogs, impl_->shell,     impl_->process,
                    impl_->launcher, impl_->system,  impl_->focus,     impl_->hotkeys,
                    impl_->keys,     impl_->sound,   impl_->keySender, impl_->mixer,
                    impl_->media,    impl_->pointer, impl_->drive,     windowTable};
}

void FakePlatform::pressHotkey(int id, quint32 timestamp) {
    // Does nothing while the code under test has set no pressed handler.
    if (impl_->hotkeys.events_.pressed) impl_->hotkeys.events_.pressed(id, timestamp);
}

void FakePlatform::refuseHotkeyLater(int id, const QString& reason) {
    // The registration goes from the hotkeys field without a record, as if the system had dropped
    // it, and then the refused handler hears the reason.
    hotkeys.remove(id);
    if (impl_->hotkeys.events_.refused) impl_->hotkeys.events_.refused(id, reason);
}

void FakePlatform::seeKey(const RawKey& key) {
    // A key fed while no watch is running is dropped.
    if (impl_->keys.handler_) impl_->keys.handler_(key);
}

bool FakePlatform::keyWatchRunning() const {
    return bool(impl_->keys.handler_);
}

int FakePlatform::nextAnswer() {
    // An empty queue gives -1, which FakeDialogs::question then returns as the answer.
    if (answers_.empty()) return -1;
    const int a = answers_.front();
    answers_.pop_front();
    return a;
}

} // namespace lorvanta::platform
