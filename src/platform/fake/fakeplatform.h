#pragma once

#include "fakewindows.h"
#include "platform/platform.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace lorvanta::platform {

// A platform that starts, opens and ends nothing: it records every call as
// one line of text ("openFolder /tmp/x") and answers questions from a queue.
// Tests and `lorvanta-cli run --dry-run` use it.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    Platform& platform() { return *platform_; }
    // The same recording facilities around another environment (the real
    // one, for dry runs on the user's machine).
    Platform platformWith(Environment& environment);

    // Recorded calls, oldest first.
    const QStringList& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void record(const QString& line) { calls_.append(line); }

    // The answers the next questions get, in order; -1 (closed) when empty.
    void queueAnswer(int buttonIndex) { answers_.push_back(buttonIndex); }
    int nextAnswer();

    // What the fake launcher and system answer.
    int launchResult = 42;             // for every shellExecute
    QHash<QString, int> launchResults; // per file, before launchResult
    // Answers for the files launchResults does not name, when set.
    std::function<int(const LaunchRequest&)> launchJudge;
    QString browserEntry;                   // the default browser's desktop entry
    QList<Shell::Application> applications; // what opens any file
    bool propertiesOffered = false;         // the file manager shows properties
    QString captureOutput;
    QString urlText;
    bool powerOk = true;
    QStringList ipv4;
    std::optional<MemoryInfo> memoryInfo;
    SessionFacts facts;
    // The window in front, and windows closed since (activating them fails).
    WindowHandle activeWindow = 0;
    QList<WindowHandle> goneWindows;
    // The window with the keyboard focus: the last one activated, at once.
    WindowHandle keyboardWindow = 0;
    // Where the windows are, for those that have a place.
    QHash<WindowHandle, QRect> windowGeometries;
    // Read from any thread: set them before the icon worker asks.
    QHash<WindowHandle, WindowIconPixels> windowIcons;

    // Hotkeys: registrations of these (key, modifiers) pairs are refused;
    // `heldChecks` is how many more times held() answers true.
    QList<QPair<int, int>> refusedHotkeys;
    int heldChecks = 0;
    // False: no hotkey can be registered at all (a desktop without grabs).
    bool hotkeysAvailable = true;
    // The registered hotkeys by id, as (key, modifiers).
    QHash<int, QPair<int, int>> hotkeys;
    // Acts as the desktop: a press of hotkey `id`, a refusal that arrives
    // later, one key seen by the key watch (when it is started).
    void pressHotkey(int id, quint32 timestamp = 0);
    void refuseHotkeyLater(int id, const QString& reason);
    void seeKey(const RawKey& key);
    bool keyWatchRunning() const;

    // Synthetic keys: whether they can be sent, and keysyms that cannot.
    bool keysAvailable = true;
    QList<quint32> unsendableKeys;

    // The devices: the master volume (nothing: no sound server), the media
    // player that answers (empty: none), the pointer (nothing: no display)
    // and the colour of every point, and what the optical drive answers.
    std::optional<double> volume = 0.5;
    bool muted = false;
    QString mediaPlayer = QStringLiteral("org.mpris.MediaPlayer2.fake");
    std::optional<QPoint> pointerPosition = QPoint(0, 0);
    ScreenColour screenColour;
    // When set, pointer calls go to this one (tests on a real X server).
    Pointer* pointerOverride = nullptr;
    OpticalDrive::Result driveResult = OpticalDrive::Result::Done;

    // The desktop's windows, monitors and processes.
    FakeWindows windowTable;

    // What the fake environment reports.
    QString programFolder; // with trailing "/"
    QString configFolder;
    QString homeFolder;
    QHash<QString, QString> variables;
    QStringList searchPath;

private:
    struct Impl;
    QStringList calls_;
    std::deque<int> answers_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Platform> platform_;
};

} // namespace lorvanta::platform
