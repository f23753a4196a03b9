/*
 * Builds the Linux version of every platform service the program uses and hands them out as one
 * Platform of references. Impl holds each service by value in declaration order, so environment
 * exists before the sound that takes its program folder, and x11Hotkeys before the portal hotkeys
 * built on it. The constructor builds Impl first, then points Platform's references into it,
 * choosing portal or X11 hotkeys once. Dialogs fall back to -1 or a log line when no widget
 * application runs, and window focus goes through the X server.
 */
#include "linuxplatform.h"

#include "dialogcaption.h"
#include "linuxenvironment.h"
#include "linuxlauncher.h"
#include "linuxshell.h"
#include "linuxsystem.h"
#include "mpris.h"
#include "opticaldrive.h"
#include "portalhotkeys.h"
#include "pulsemixer.h"
#include "qtsound.h"
#include "x11clipboardreader.h"
#include "x11desktop.h"
#include "x11hotkeys.h"
#include "x11keywatch.h"
#include "x11windows.h"
#include "xtestkeysender.h"
#include "xtestpointer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>
#include <unistd.h>

namespace lorvanta::platform {

namespace {

class LinuxDialogs final : public Dialogs {
public:
    int question(const QString& caption, const QString& text, const QStringList& buttons) override {
        // Without a QApplication no box can be shown; -1 reads as no button chosen.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
        QMessageBox box(QMessageBox::Warning, caption, text);
        QList<QAbstractButton*> made;
        for (const QString& b : buttons)
            made.append(box.addButton(b, QMessageBox::AcceptRole));
        keepCaptionWhole(box);
        box.exec();
        return int(made.indexOf(box.clickedButton()));
    }

    void message(const QString& caption, const QString& text) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // Without widgets the message goes to the log as "caption: text".
            qWarning("%s: %s", qPrintable(caption), qPrintable(text));
            return;
        }
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
        keepCaptionWhole(box);
        box.exec();
    }
};

class LinuxProcessControl final : public ProcessControl {
public:
    // _exit ends the process at once, without exit handlers, destructors or stream flushes.
    void exitProcess(int code) override { ::_exit(code); }
};

// The window in front through the X server (also under XWayland, for X
// clients only); a Wayland session without it has none.
class LinuxWindowFocus final : public WindowFocus {
public:
    WindowHandle activeWindow() override { return desktop_.activeWindow(); }
    bool activate(WindowHandle window) override {
        // X window ids have 32 bits; a larger handle names no X window.
        if (window > 0xFFFFFFFFu || !desktop_.exists(WindowId(window))) return false;
        desktop_.activate(WindowId(window));
        return true;
    }
    QList<WindowHandle> keyboardFocus() override {
        QList<WindowHandle> path;
        for (const WindowId window : desktop_.focusPath())
            path.append(window);
        return path;
    }
    std::optional<QRect> geometry(WindowHandle window) override {
        if (window > 0xFFFFFFFFu) return std::nullopt;
        return desktop_.geometry(WindowId(window));
    }
    void present(WindowHandle own, quint32 timestamp) override {
        if (own > 0xFFFFFFFFu) return;
        desktop_.activate(WindowId(own), timestamp);
    }
    void keepOffTaskbar(WindowHandle own) override {
        if (own <= 0xFFFFFFFFu) desktop_.skipTaskbar(WindowId(own));
    }
    WindowIconPixels windowIcon(WindowHandle window, int pixels) override {
        if (window > 0xFFFFFFFFu) return {};
        // The icon worker's own connection, so that it never shares one
        // with the main thread.
        std::lock_guard lock(iconsMutex_);
        // iconsMutex_ lets only one icon request use icons_ at a time.
        return icons_.icon(WindowId(window), pixels);
    }

private:
    X11Desktop desktop_;
    std::mutex iconsMutex_;
    X11Desktop icons_;
};

} // namespace

struct LinuxPlatform::Impl {
    LinuxEnvironment environment;
    LinuxDialogs dialogs;
    LinuxShell shell;
    LinuxProcessControl process;
    LinuxLauncher launcher;
    LinuxSystem system;
    LinuxWindowFocus focus;
    X11Hotkeys x11Hotkeys;
    // A Wayland session's portal when it offers one, X11 grabs otherwise.
    std::unique_ptr<PortalHotkeys> portal =
        PortalHotkeys::offered() ? std::make_unique<PortalHotkeys>(x11Hotkeys) : nullptr;
    // Read once, in the LinuxPlatform constructor, so the choice is fixed for the Platform's
    // lifetime.
    GlobalHotkeys& hotkeys() { return portal ? static_cast<GlobalHotkeys&>(*portal) : x11Hotkeys; }
    X11KeyWatch keys;
    // environment is declared, and so constructed, before sound, whose alarm path uses
    // programFolder().
    QtSound sound{environment.programFolder() + QStringLiteral("sounds/alarm.wav")};
    XTestKeySender keySender;
    PulseMixer mixer;
    MprisPlayers media;
    XTestPointer pointer;
    LinuxOpticalDrive drive;
    X11Windows windows;
    // May be null; the Platform receives it afterwards through its clipboard pointer, not through
    // the reference list.
    std::unique_ptr<X11ClipboardReader> clipboard = X11ClipboardReader::forThisSession();
};

LinuxPlatform::LinuxPlatform()
    : impl_(std::make_unique<Impl>()),
      platform_(std::make_unique<Platform>(
          Platform{impl_->environment, impl_->dialogs, impl_->shell, impl_->process,
                   impl_->launcher, impl_->system, impl_->focus, impl_->hotkeys(), impl_->keys,
                   impl_->sound, impl_->keySender, impl_->mixer, impl_->media, impl_->pointer,
                   impl_->drive, impl_->windows})) {
    // Stays null when forThisSession() returned none.
    platform_->clipboard = impl_->clipboard.get();
}

LinuxPlatform::~LinuxPlatform() = default;

} // namespace lorvanta::platform
