#pragma once

#include <optional>

namespace lorvanta::platform {

// The master volume: the default output device of the sound server. Levels
// run from 0 to 1 (1 is the device's nominal full volume; a sound server may
// report more when the user amplified it). Every call asks the server afresh
// and gives up after a short time limit, so a hung server never blocks the
// caller for long.
class Mixer {
public:
    virtual ~Mixer() = default;

    // Nothing when no sound server or no output device answered.
    virtual std::optional<double> volume() = 0;
    // False when nothing was changed. The balance between channels is kept.
    virtual bool setVolume(double level) = 0;
    virtual std::optional<bool> muted() = 0;
    virtual bool setMuted(bool muted) = 0;
};

} // namespace lorvanta::platform
