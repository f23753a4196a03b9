#pragma once

#include <QString>

namespace lorvanta::platform {

// Sound playback: event sounds, the alarm and "$SOUND$" files.
class Sound {
public:
    virtual ~Sound() = default;
    // Plays a sound file (WAV, OGG, MP3 ...) in the background; a file that
    // is missing or cannot be played is passed over in silence.
    virtual void play(const QString& path) = 0;
    // The alarm's default sound, where no sound file is configured: the
    // program's own alarm sound, else the desktop's bell.
    virtual void beep() = 0;
};

} // namespace lorvanta::platform
