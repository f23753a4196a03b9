#pragma once

#include "platform/mixer.h"

namespace lorvanta::platform {

// The master volume through libpulse (PulseAudio, or PipeWire's pulse
// server): the server's default sink ("@DEFAULT_SINK@"). Every call opens a
// connection of its own, never starts a server, and runs the library's main
// loop on the calling thread until the answer came or `timeoutMs` passed.
class PulseMixer final : public Mixer {
public:
    explicit PulseMixer(int timeoutMs = 1500) : timeoutMs_(timeoutMs) {}

    std::optional<double> volume() override;
    bool setVolume(double level) override;
    std::optional<bool> muted() override;
    bool setMuted(bool muted) override;

private:
    int timeoutMs_;
};

} // namespace lorvanta::platform
