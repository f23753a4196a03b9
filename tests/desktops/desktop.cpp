/*
 * Runs the built launcher on real desktops (Openbox, i3, and sway under Wayland or XWayland) and
 * lets tests drive and observe it. Desktop::find collects the displays, IPC sockets, binding
 * script path and user for a desktop from environment variables. It records the first one that is
 * unset. DesktopLauncher prepares a private folder tree and seeds settings with a "mark" keyword
 * whose script logs its arguments to marks.txt. It then writes the script the desktop's key
 * binding runs and starts the launcher, as another user where needed, waiting for its socket.
 * DesktopKeyboard sends keys through XKeyboard on X11 or a line-based virtual keyboard program on
 * sway, and DesktopView reads the launcher's windows from X properties or the i3/sway layout tree.
 */
#include "desktop.h"

#include "core/corestate.h"
#include "platform/fake/fakeplatform.h"
#include "xkeyboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QThread>
#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

namespace lorvanta::test {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty, so marks() on a run that never called the
    // script gives an empty list.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // False when the file cannot be opened or fewer bytes than given were written; an existing
    // file is truncated first.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The launcher under test: the one built with the tests, or another build
// named by LORVANTA_DESKTOP_LAUNCHER (to compare two builds).
QString launcherProgram() {
    const QString other = qEnvironmentVariable("LORVANTA_DESKTOP_LAUNCHER");
    // An empty variable counts as unset and falls back to the build's own binary.
    return other.isEmpty() ? s(LORVANTA_BIN) : other;
}

QByteArray shellQuoted(const QString& text) {
    // Wraps in single quotes and turns each embedded quote into '\'' (close, escaped quote,
    // reopen): it's becomes 'it'\''s'.
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

} // namespace

// done is checked before the clock, so it runs at least once even with ms = 0; it is then polled
// every 0.5 ms, and false means the time ran out without it holding.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::usleep(500);
    }
    return true;
}

// ---- the desktops

Desktop Desktop::find(DesktopKind kind) {
    Desktop d;
    d.kind = kind;
    d.uid = ::getuid();
    d.gid = ::getgid();
    // Only the first unset variable is recorded, so the message names that one; d.name is set in
    // each case before need is called because the message uses it.
    const auto need = [&d](const char* variable) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty() && d.missing.isEmpty())
            d.missing = QStringLiteral("%1 does not run here: %2 is not set "
                                       "(tools/desktops.sh starts it)")
                            .arg(d.name, s(variable));
        return value;
    };
    switch (kind) {
    case DesktopKind::Openbox:
        d.name = s("openbox");
        d.xDisplay = need("LORVANTA_OPENBOX_DISPLAY");
        break;
    case DesktopKind::I3:
        d.name = s("i3");
        d.xDisplay = need("LORVANTA_I3_DISPLAY");
        d.ipc = need("LORVANTA_I3_SOCK");
        d.toggle = need("LORVANTA_I3_TOGGLE");
        break;
    case DesktopKind::SwayWayland:
    case DesktopKind::SwayXWayland: {
        d.name = kind == DesktopKind::SwayWayland ? s("sway_wayland") : s("sway_xwayland");
        d.wayland = need("LORVANTA_SWAY_WAYLAND");
        d.xDisplay = need("LORVANTA_SWAY_XDISPLAY");
        d.ipc = need("LORVANTA_SWAY_SOCK");
        d.toggle = need("LORVANTA_SWAY_TOGGLE");
        // LORVANTA_SWAY_USER is "uid:gid"; anything not splitting into exactly two parts leaves
        // the test's own uid and gid in place.
        const QStringList user = need("LORVANTA_SWAY_USER").split(u':');
        if (user.size() == 2) {
            d.uid = user[0].toUInt();
            d.gid = user[1].toUInt();
        }
        break;
    }
    }
    return d;
}

QList<DesktopKind> Desktop::all() {
    return {DesktopKind::Openbox, DesktopKind::I3, DesktopKind::SwayWayland,
            DesktopKind::SwayXWayland};
}

// ---- the launcher

DesktopLauncher::DesktopLauncher(Desktop desktop) : desktop_(std::move(desktop)) {}

DesktopLauncher::~DesktopLauncher() {
    // The launcher gets up to 10 s to end after the kill before the destructor moves on.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
    // The binding does nothing again until the next launcher.
    if (!desktop_.toggle.isEmpty()) writeAll(desktop_.toggle, "#!/bin/sh\n");
}

bool DesktopLauncher::start(QString* error) {
    const QString root = dir_.path();
    const QString data = root + s("/data/");
    const QString runtime = root + s("/runtime");
    const QString home = root + s("/home");
    for (const QString& folder :
         QStringList{data, runtime, home + s("/.config"), home + s("/.local/share"),
                     home + s("/.cache"), root + s("/share")})
        QDir().mkpath(folder);
    // XDG_RUNTIME_DIR must belong to its user and be closed to others, as the XDG base directory
    // specification requires.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // "mark" writes its parameters in brackets, so a run without any shows too.
    const QString script = root + s("/mark.sh");
    // "$*" joins all arguments into one bracketed line per run, so a run without arguments still
    // logs "[]".
    writeAll(script,
             "#!/bin/sh\nprintf '[%s]\\n' \"$*\" >> " + shellQuoted(root + s("/marks.txt")) + "\n");
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The settings in the data folder are seeded only when firstStart_ is false: the existing
    // settings are read, a "mark" keyword whose command is the script is appended, and the result
    // is written back.
    if (!firstStart_) {
        platform::FakePlatform fake;
        CoreState core(DataFolder::at(data), fake.platform());
        core.file.ReadSettings(false);
        auto w = std::make_unique<TExeWord>();
        w->keywords = s("mark");
        w->command = script;
        core.store.append(std::move(w));
        // On i3 and sway the desktop's binding summons the launcher; its own
        // hotkey would fight the window manager for the same keys.
        if (!desktop_.ownHotkey()) core.setup.hotkey = 0;
        if (!core.file.WriteSettings(false).ok()) {
            *error = s("cannot write the launcher's settings");
            return false;
        }
    }

    // The environment of a session on that desktop, with folders of our own.
    QList<std::pair<QString, QString>> vars{
        {s("LORVANTA_HOME"), data},
        {s("XDG_RUNTIME_DIR"), runtime},
        {s("HOME"), home},
        {s("XDG_CONFIG_HOME"), home + s("/.config")},
        {s("XDG_DATA_HOME"), home + s("/.local/share")},
        {s("XDG_CACHE_HOME"), home + s("/.cache")},
        // No system applications: nothing but "mark" can run.
        {s("XDG_DATA_DIRS"), root + s("/share")},
        {s("DISPLAY"), desktop_.xDisplay},
    };
    switch (desktop_.kind) {
    case DesktopKind::Openbox:
    case DesktopKind::I3:
        vars.append({s("XDG_SESSION_TYPE"), s("x11")});
        vars.append({s("XDG_CURRENT_DESKTOP"), desktop_.name});
        break;
    case DesktopKind::SwayWayland:
    case DesktopKind::SwayXWayland:
        vars.append({s("XDG_SESSION_TYPE"), s("wayland")});
        vars.append({s("XDG_CURRENT_DESKTOP"), s("sway")});
        vars.append({s("WAYLAND_DISPLAY"), desktop_.wayland});
        vars.append({s("SWAYSOCK"), desktop_.ipc});
        vars.append({s("QT_QPA_PLATFORM"),
                     desktop_.kind == DesktopKind::SwayWayland ? s("wayland") : s("xcb")});
        break;
    }
    env_ = QProcessEnvironment::systemEnvironment();
    // The runner's own Qt platform, display sockets, activation variables and session bus are
    // removed, so only values set from vars reach the launcher.
    for (const char* gone :
         {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SWAYSOCK", "I3SOCK", "DESKTOP_STARTUP_ID",
          "XDG_ACTIVATION_TOKEN", "DBUS_SESSION_BUS_ADDRESS"})
        env_.remove(s(gone));
    // The script exports each pair and then execs the launcher with -toggle; anything it does not
    // export is inherited from the binding that runs it.
    QByteArray toggle = "#!/bin/sh\n";
    for (const auto& [name, value] : vars) {
        env_.insert(name, value);
        toggle += "export " + name.toUtf8() + "=" + shellQuoted(value) + "\n";
    }
    // The binding's own environment (an activation token) passes through.
    toggle += "exec " + shellQuoted(launcherProgram()) + " -toggle\n";

    // On sway the launcher is a client of the user that runs sway.
    const bool otherUser = desktop_.uid != ::getuid();
    if (otherUser) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // The tree goes to the desktop's uid and gid; lchown changes links themselves, and once
        // one change fails the && stops any further calls.
        bool owned = ::chown(QFile::encodeName(root).constData(), desktop_.uid, desktop_.gid) == 0;
        for (const auto& entry : fs::recursive_directory_iterator(root.toStdString(), ec))
            owned = owned && ::lchown(entry.path().c_str(), desktop_.uid, desktop_.gid) == 0;
        if (!owned || ec) {
            *error = QStringLiteral("cannot hand %1 to uid %2").arg(root).arg(desktop_.uid);
            return false;
        }
    }
    // Running `test -x` as the target uid checks, before the real start, that this user can reach
    // and execute the launcher binary.
    if (otherUser &&
        QProcess::execute(s("setpriv"),
                          {QStringLiteral("--reuid=%1").arg(desktop_.uid),
                           QStringLiteral("--regid=%1").arg(desktop_.gid), s("--clear-groups"),
                           s("test"), s("-x"), launcherProgram()}) != 0) {
        *error = QStringLiteral("uid %1 cannot run %2: a folder on its way is closed to others")
                     .arg(desktop_.uid)
                     .arg(launcherProgram());
        return false;
    }
    if (!desktop_.toggle.isEmpty() && !writeAll(desktop_.toggle, toggle)) {
        *error = QStringLiteral("cannot write the binding's script %1").arg(desktop_.toggle);
        return false;
    }

    process_.setProcessEnvironment(env_);
    // Output goes to files under root; log() reads launcher.err when a start fails.
    process_.setStandardOutputFile(root + s("/launcher.out"));
    process_.setStandardErrorFile(root + s("/launcher.err"));
    if (otherUser)
        process_.start(s("setpriv"), {QStringLiteral("--reuid=%1").arg(desktop_.uid),
                                      QStringLiteral("--regid=%1").arg(desktop_.gid),
                                      s("--clear-groups"), launcherProgram()});
    else
        process_.start(launcherProgram(), {});
    if (!process_.waitForStarted(10000)) {
        *error = s("the launcher did not start: ") + process_.errorString();
        return false;
    }
    // The socket name ends in the desktop's uid, the user the launcher runs as.
    const QString socket = runtime + s("/LorvantaMB") + QString::number(desktop_.uid);
    // A launcher that ends at once (a missing platform plugin) says why in its log.
    if (!waitFor([&] { return QFile::exists(socket) || process_.waitForFinished(0); }, 20000) ||
        !QFile::exists(socket)) {
        *error = s("the launcher never listened: ") + log();
        return false;
    }
    return true;
}

QStringList DesktopLauncher::marks() const {
    // Each run of the script is one line; SkipEmptyParts drops the empty piece after the final
    // newline.
    return QString::fromUtf8(readAll(dir_.path() + s("/marks.txt")))
        .split(u'\n', Qt::SkipEmptyParts);
}

void DesktopLauncher::clearMarks() {
    // Removing the file makes the next marks() start from an empty list.
    QFile::remove(dir_.path() + s("/marks.txt"));
}

QString DesktopLauncher::log() const {
    return QString::fromUtf8(readAll(dir_.path() + s("/launcher.err"))).trimmed();
}

// ---- keyboards

namespace {

class X11Keyboard : public DesktopKeyboard {
public:
    explicit X11Keyboard(const QString& display) : keys_(display.toLocal8Bit()) {}
    bool connected() const { return keys_.connected(); }
    // chord presses the listed keys together; the hotkey is Shift+Super+z, as on the Wayland
    // keyboard.
    void hotkey() override { keys_.chord({XK_Shift_L, XK_Super_L, XK_z}); }
    void type(const QString& text) override { keys_.type(text); }
    void enter() override { keys_.chord({XK_Return}); }
    void escape() override { keys_.chord({XK_Escape}); }
    // Select all and then BackSpace, sent as two separate chords.
    void clearInput() override {
        keys_.chord({XK_Control_L, XK_a});
        keys_.chord({XK_BackSpace});
    }
    // XKeyboard's sync gives no result, so this reports success unconditionally.
    bool sync() override {
        keys_.sync();
        return true;
    }

private:
    XKeyboard keys_;
};

// The virtual keyboard program, one command a line; each is answered.
class WaylandKeyboard : public DesktopKeyboard {
public:
    // The program gets the given compositor socket and must print "ready" within 10 s; if it exits
    // first, its stderr becomes the error.
    bool open(const QString& socket, QString* error) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("WAYLAND_DISPLAY"), socket);
        process_.setProcessEnvironment(env);
        process_.start(s(WLKEYBOARD), {});
        if (!process_.waitForStarted(10000) ||
            !waitFor([&] { return answer() == "ready" || process_.state() != QProcess::Running; },
                     10000) ||
            process_.state() != QProcess::Running) {
            *error = s("the virtual keyboard did not start: ") +
                     QString::fromLocal8Bit(process_.readAllStandardError());
            return false;
        }
        return true;
    }
    // Closing stdin lets the program end by itself; it is killed only if it has not ended after 5
    // s.
    ~WaylandKeyboard() override {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished();
    }
    void hotkey() override { send("key super+shift+z"); }
    void type(const QString& text) override { send("type " + text.toUtf8()); }
    void enter() override { send("key Return"); }
    void escape() override { send("key Escape"); }
    // One command line, so one answer, for both keys.
    void clearInput() override { send("key ctrl+a BackSpace"); }
    // One answer is read for each command sent; any answer other than "ok" makes the result false
    // without stopping the reads, but a 10 s timeout returns false at once and leaves the rest
    // counted in pending_.
    bool sync() override {
        bool fine = true;
        while (pending_ > 0) {
            QByteArray line;
            if (!waitFor([&] { return !(line = answer()).isEmpty(); }, 10000)) return false;
            --pending_;
            fine = fine && line == "ok";
        }
        return fine;
    }

private:
    // Each command counts one answer to be collected by the next sync.
    void send(const QByteArray& command) {
        process_.write(command + "\n");
        process_.waitForBytesWritten(5000);
        ++pending_;
    }
    // The next line of answer, or nothing yet.
    QByteArray answer() {
        // The wait is at most 1 ms, so the caller's waitFor loop does the real waiting.
        if (!process_.canReadLine()) process_.waitForReadyRead(1);
        return process_.canReadLine() ? process_.readLine().trimmed() : QByteArray();
    }

    QProcess process_;
    int pending_ = 0;
};

} // namespace

// When desktop.sway() holds, keys go through the Wayland virtual keyboard; otherwise they go
// through XKeyboard on the X display.
std::unique_ptr<DesktopKeyboard> DesktopKeyboard::open(const Desktop& desktop, QString* error) {
    if (desktop.sway()) {
        auto keyboard = std::make_unique<WaylandKeyboard>();
        if (!keyboard->open(desktop.wayland, error)) return nullptr;
        return keyboard;
    }
    auto keyboard = std::make_unique<X11Keyboard>(desktop.xDisplay);
    if (!keyboard->connected()) {
        *error = s("cannot connect to the X server ") + desktop.xDisplay;
        return nullptr;
    }
    return keyboard;
}

// ---- what the window manager shows

namespace {

// The IPC of i3 and sway (one protocol): the layout tree as JSON.
class WmIpc {
public:
    bool open(const QString& path) {
        socket_.connectToServer(path);
        return socket_.waitForConnected(5000);
    }
    QJsonObject tree() {
        // An i3 IPC message is the "i3-ipc" magic, then a 32-bit payload length and a 32-bit type
        // in native byte order.
        QByteArray request("i3-ipc");
        const quint32 header[2] = {0, 4}; // no payload; GET_TREE
        request.append(reinterpret_cast<const char*>(header), sizeof header);
        socket_.write(request);
        socket_.waitForBytesWritten(5000);
        // A reply header is 14 bytes: 6 of magic, then the payload length at offset 6 and the
        // type.
        const QByteArray head = read(14);
        // A short header gives an empty object, in which windowsOf finds no windows.
        if (head.size() != 14) return {};
        quint32 length = 0;
        std::memcpy(&length, head.constData() + 6, 4);
        return QJsonDocument::fromJson(read(int(length))).object();
    }

private:
    // Stops after 5 s without new data, so it can return fewer bytes than asked for.
    QByteArray read(int size) {
        QByteArray bytes;
        while (bytes.size() < size) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(5000)) break;
            bytes += socket_.read(size - bytes.size());
        }
        return bytes;
    }
    QLocalSocket socket_;
};

// Every window of the tree: (node, whether it floats).
void windowsOf(const QJsonObject& node, bool floating,
               const std::function<void(const QJsonObject&, bool)>& each) {
    // A node is a window if it has a non-null "window" (an X window id) or, failing that, carries
    // "pid"; floating is set for children of floating_nodes and passed down to everything under
    // them.
    if (node.contains(s("window")) && !node.value(s("window")).isNull())
        each(node, floating);
    else if (node.contains(s("pid")))
        each(node, floating);
    for (const QJsonValue child : node.value(s("nodes")).toArray())
        windowsOf(child.toObject(), floating, each);
    for (const QJsonValue child : node.value(s("floating_nodes")).toArray())
        windowsOf(child.toObject(), true, each);
}

QString describe(const QString& id, const QJsonObject& rect, bool floating, bool focused) {
    // For example, "window 0x1a00003 400x30 at 10,20 floating, focused"; keys missing from rect
    // read as 0.
    return QStringLiteral("%1 %2x%3 at %4,%5 %6%7")
        .arg(id)
        .arg(rect.value(s("width")).toInt())
        .arg(rect.value(s("height")).toInt())
        .arg(rect.value(s("x")).toInt())
        .arg(rect.value(s("y")).toInt())
        .arg(floating ? s("floating") : s("tiled"), focused ? s(", focused") : QString());
}

class X11View : public DesktopView {
public:
    ~X11View() override {
        if (c_) xcb_disconnect(c_);
    }
    // `i3Ipc`: i3's socket, which tells which windows float; empty elsewhere.
    bool open(const QString& display, const QString& i3Ipc) {
        // A failed xcb_connect still returns a connection object, whose error state is checked
        // here.
        c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        clientList_ = atom("_NET_CLIENT_LIST");
        pidAtom_ = atom("_NET_WM_PID");
        // With an i3 socket the IPC client is created and must connect too; without one, opening
        // the X display is enough.
        return i3Ipc.isEmpty() || (i3_.emplace(), i3_->open(i3Ipc));
    }
    // Counts the viewable windows in _NET_CLIENT_LIST whose _NET_WM_PID is pid, sums their heights
    // and notes whether one has the input focus. Floating comes from the i3 tree, keyed by X
    // window id; without i3 every window is described as floating.
    LauncherWindows of(qint64 pid) override {
        drainErrors();
        LauncherWindows w;
        QMap<quint32, bool> floating;
        if (i3_)
            windowsOf(i3_->tree(), false, [&](const QJsonObject& node, bool floats) {
                floating.insert(quint32(node.value(s("window")).toInteger()), floats);
            });
        const xcb_window_t focus = focusWindow();
        QStringList described;
        for (const xcb_window_t window : property(root_, clientList_, XCB_ATOM_WINDOW)) {
            const QList<quint32> owner = property(window, pidAtom_, XCB_ATOM_CARDINAL);
            if (owner.isEmpty() || owner.first() != quint32(pid) || !viewable(window)) continue;
            ++w.count;
            QJsonObject rect;
            if (xcb_get_geometry_reply_t* g =
                    xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr)) {
                if (xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
                        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr)) {
                    rect.insert(s("x"), t->dst_x);
                    rect.insert(s("y"), t->dst_y);
                    std::free(t);
                }
                rect.insert(s("width"), g->width);
                rect.insert(s("height"), g->height);
                w.height += g->height;
                std::free(g);
            }
            w.focused = w.focused || window == focus;
            described << describe(s("window 0x") + QString::number(window, 16), rect,
                                  !i3_ || floating.value(window, false), window == focus);
        }
        w.described = described.join(s("; "));
        return w;
    }

    bool focused(qint64 pid) override {
        drainErrors();
        const xcb_window_t focus = focusWindow();
        // The values None and PointerRoot are not real windows, so they mean that no window of pid
        // has the focus.
        if (focus <= XCB_INPUT_FOCUS_POINTER_ROOT) return false;
        const QList<quint32> owner = property(focusWindow(), pidAtom_, XCB_ATOM_CARDINAL);
        return !owner.isEmpty() && owner.first() == quint32(pid);
    }

private:
    // A window that went away between two requests leaves an error behind.
    void drainErrors() {
        // Errors from requests whose replies were read with a null error pointer arrive as events;
        // polling discards them so they do not pile up.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            std::free(e);
    }
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QList<quint32> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        QList<quint32> values;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, name, type, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                values.append(v[i]);
        }
        std::free(r);
        return values;
    }
    bool viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* r =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        // Only VIEWABLE counts, meaning the window and all its ancestors are mapped.
        const bool mapped = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return mapped;
    }
    xcb_window_t focusWindow() {
        xcb_get_input_focus_reply_t* r =
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_NONE);
        std::free(r);
        return focus;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t clientList_ = 0, pidAtom_ = 0;
    // Present only when open was given i3's socket.
    std::optional<WmIpc> i3_;
};

class SwayView : public DesktopView {
public:
    bool open(const QString& ipc) { return ipc_.open(ipc); }
    // Under XWayland sway marks a view focused before XWayland has moved
    // its X input focus there, and keys sent in between are lost: focused
    // means both.
    bool openXWayland(const QString& display) {
        x_ = std::make_unique<X11View>();
        return x_->open(display, {});
    }
    // Matches tree nodes by "pid" and takes size, position and focus from sway's own "rect" and
    // "focused".
    LauncherWindows of(qint64 pid) override {
        LauncherWindows w;
        QStringList described;
        windowsOf(ipc_.tree(), false, [&](const QJsonObject& node, bool floating) {
            if (node.value(s("pid")).toInteger() != pid) return;
            const QJsonObject rect = node.value(s("rect")).toObject();
            const bool focused = node.value(s("focused")).toBool();
            ++w.count;
            w.height += rect.value(s("height")).toInt();
            w.focused = w.focused || focused;
            described << describe(s("view ") + QString::number(node.value(s("id")).toInteger()),
                                  rect, floating, focused);
        });
        w.described = described.join(s("; "));
        // Under XWayland, a view sway calls focused counts only once X input focus is also on a
        // window of pid.
        if (x_ && w.focused && !x_->focused(pid)) {
            w.focused = false;
            w.described += s(" (XWayland's input focus is elsewhere)");
        }
        return w;
    }

private:
    WmIpc ipc_;
    // Set only by openXWayland, so on pure Wayland only sway's focus counts.
    std::unique_ptr<X11View> x_;
};

} // namespace

// Sway kinds need the IPC socket, and XWayland also needs the X display; other desktops use the X
// display, plus i3's socket when ipc is set.
std::unique_ptr<DesktopView> DesktopView::open(const Desktop& desktop, QString* error) {
    if (desktop.sway()) {
        auto view = std::make_unique<SwayView>();
        if (!view->open(desktop.ipc)) {
            *error = s("cannot reach sway's IPC at ") + desktop.ipc;
            return nullptr;
        }
        // Only the XWayland kind adds the X focus check; the Wayland kind relies on sway's tree
        // alone.
        if (desktop.kind == DesktopKind::SwayXWayland && !view->openXWayland(desktop.xDisplay)) {
            *error = s("cannot reach XWayland at ") + desktop.xDisplay +
                     s(" (tools/desktops.sh lets root in)");
            return nullptr;
        }
        return view;
    }
    auto view = std::make_unique<X11View>();
    if (!view->open(desktop.xDisplay, desktop.ipc)) {
        *error = s("cannot reach the window manager on ") + desktop.xDisplay;
        return nullptr;
    }
    return view;
}

} // namespace lorvanta::test
