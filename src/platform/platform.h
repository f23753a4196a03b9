#pragma once

#include "clipboardreader.h"
#include "dialogs.h"
#include "environment.h"
#include "hotkeys.h"
#include "keysender.h"
#include "launcher.h"
#include "mediaplayers.h"
#include "mixer.h"
#include "opticaldrive.h"
#include "pointer.h"
#include "processcontrol.h"
#include "shell.h"
#include "sound.h"
#include "system.h"
#include "windowfocus.h"
#include "windows.h"

namespace lorvanta::platform {

// Every operating-system facility the logic may use, chosen in one place:
// the application hands in the Linux implementation, tests the recording
// fake. The facilities are owned by whoever built this bundle.
struct Platform {
    Environment& environment;
    Dialogs& dialogs;
    Shell& shell;
    ProcessControl& process;
    Launcher& launcher;
    System& system;
    WindowFocus& focus;
    GlobalHotkeys& hotkeys;
    KeyWatch& keys;
    Sound& sound;
    KeySender& keySender;
    Mixer& mixer;
    MediaPlayers& media;
    Pointer& pointer;
    OpticalDrive& drive;
    Windows& windows;
    // Reads the clipboard off the main thread where the desktop needs it
    // (X11); null elsewhere, where Qt's own reading is used.
    ClipboardReader* clipboard = nullptr;
};

} // namespace lorvanta::platform
