// The facts a bug report tells of the system and the session.

#include "linuxsystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <xcb/xcb.h>

namespace lorvanta::platform {

namespace {

// The arm prefix covers both 32-bit and 64-bit ARM names, and the split between them follows the
// build's word size. Any other name keeps Qt's spelling with the size added, for example "riscv64
// (64-bit)".
QString architectureText() {
    const QString cpu = QSysInfo::currentCpuArchitecture();
    const bool is64 = QSysInfo::WordSize == 64;
    if (cpu.startsWith(u"arm"))
        return is64 ? QStringLiteral("ARM 64-bit") : QStringLiteral("ARM 32-bit");
    if (cpu == u"x86_64") return QStringLiteral("x64 (64-bit)");
    if (cpu == u"i386") return QStringLiteral("x86 (32-bit)");
    return cpu + (is64 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)"));
}

// On X11 a compositing manager owns the selection _NET_WM_CM_S<screen>;
// a Wayland compositor always composites.
bool compositing() {
    // Outside xcb, only Wayland counts as compositing; any other platform reports false.
    if (QGuiApplication::platformName() != u"xcb")
        return QGuiApplication::platformName() == u"wayland";
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // Only the selection of screen 0 is checked.
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.data()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

// Xwayland announces an extension of its own; an older one is known by the
// session it runs in.
bool underWayland() {
    // Either environment variable is enough, even when Qt itself runs through xcb.
    if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        return true;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // The extension query is the last resort, used when the environment says nothing.
    const QByteArray name = "XWAYLAND";
    xcb_query_extension_reply_t* ext = xcb_query_extension_reply(
        c, xcb_query_extension(c, quint16(name.size()), name.data()), nullptr);
    const bool present = ext && ext->present;
    free(ext);
    return present;
}

} // namespace

QString displayServerName(const QString& platformName, bool underWayland) {
    // An empty platform name stands for a process without a GUI application and gives "none".
    if (platformName.isEmpty()) return QStringLiteral("none");
    if (platformName == u"xcb")
        return underWayland ? QStringLiteral("XWayland") : QStringLiteral("X11");
    // The prefix test also catches Qt's Wayland variants whose names begin with "wayland".
    if (platformName.startsWith(u"wayland")) return QStringLiteral("Wayland");
    return platformName;
}

SessionFacts LinuxSystem::sessionFacts() {
    SessionFacts f;
    f.programFile = QCoreApplication::applicationFilePath();
    f.osVersion =
        QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
    f.architecture = architectureText();
    f.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    f.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    f.qtVersion = QString::fromLatin1(qVersion());
    // This default is set before the GUI check, so a QCoreApplication-only tool reports "none" and
    // leaves the screen fields at their defaults.
    f.displayServer = displayServerName({}, false);
    // qGuiApp casts blindly; a tool's QCoreApplication is no QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return f;
    const QString platform = QGuiApplication::platformName();
    // underWayland() is asked only for xcb, the one case where it changes the answer.
    f.displayServer = displayServerName(platform, platform == u"xcb" && underWayland());
    f.compositing = compositing();
    f.monitorCount = int(QGuiApplication::screens().size());
    // There may be no primary screen; the screen fields then keep their defaults.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        f.colourDepth = s->depth();
        f.pixelsPerInch = qRound(s->logicalDotsPerInch());
        f.scale = s->devicePixelRatio();
        f.primaryWidth = s->geometry().width();
        f.primaryHeight = s->geometry().height();
    }
    return f;
}

} // namespace lorvanta::platform
