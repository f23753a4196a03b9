/*
 * Reads and sets the volume and mute state of the sound server's default sink through libpulse,
 * using one short-lived connection for each call. PulseSession connects in its constructor and
 * runs the main loop until the context is ready or has failed. Every later wait shares the same
 * deadline, so the connect and the operation together must fit within `timeoutMs`. defaultSink
 * fetches the sink's per-channel volume and mute flag. volume() reports the loudest channel, while
 * setVolume rescales all channels to a target. The two setters learn the server's verdict through
 * noteSuccess.
 */
#include "pulsemixer.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <pulse/pulseaudio.h>

namespace lorvanta::platform {

namespace {

constexpr char kDefaultSink[] = "@DEFAULT_SINK@";

// One connection to the sound server, driven synchronously with a deadline:
// a server that does not answer in time counts as no server.
class PulseSession {
public:
    // The deadline starts counting here, so one budget covers the connect in the constructor and
    // each operation run through finish() afterwards.
    explicit PulseSession(int timeoutMs) : deadline_(timeoutMs) {
        loop_ = pa_mainloop_new();
        if (!loop_) return;
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "Lorvanta");
        if (!context_) return;
        // Never start a server just to ask it: no server means no volume.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        // If the deadline runs out first, `state` stays at a non-ready value and `ready_` ends up
        // false, just as when the connection fails.
        runUntil([&] {
            state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        ready_ = state == PA_CONTEXT_READY;
    }
    ~PulseSession() {
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    bool ready() const { return ready_; }
    pa_context* context() { return context_; }

    // Runs the loop until `done` holds; false when the deadline passed or
    // the loop broke down first.
    template <class Done> bool runUntil(Done done) {
        while (!done()) {
            const qint64 left = deadline_.remainingTime();
            if (left <= 0) return false;
            // The prepare timeout is in microseconds and is capped at 100 ms, so the deadline is
            // rechecked at least that often. For example, with 40 ms left the loop waits at most
            // 40000 µs.
            if (pa_mainloop_prepare(loop_, int(std::min<qint64>(left, 100) * 1000)) < 0)
                return false;
            if (pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) return false;
        }
        return true;
    }

    // Waits for an operation to end; false when it did not in time.
    bool finish(pa_operation* op) {
        if (!op) return false;
        const bool done =
            runUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        // Cancelling keeps the callback from running later, when the `data` it was given points at
        // a caller's local that no longer exists.
        if (!done) pa_operation_cancel(op);
        pa_operation_unref(op);
        return done;
    }

private:
    QDeadlineTimer deadline_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
};

struct SinkState {
    bool found = false;
    pa_cvolume volume{};
    bool muted = false;
};

std::optional<SinkState> defaultSink(PulseSession& session) {
    if (!session.ready()) return std::nullopt;
    SinkState sink;
    pa_operation* op = pa_context_get_sink_info_by_name(
        session.context(), kDefaultSink,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* s = static_cast<SinkState*>(data);
            // The list ends with a separate call that has `eol` set. `found` keeps a second entry
            // from overwriting the first.
            if (eol || !info || s->found) return;
            s->found = true;
            s->volume = info->volume;
            s->muted = info->mute != 0;
        },
        &sink);
    // A null operation, a timeout or a list with no sink all count as no volume.
    if (!session.finish(op) || !sink.found) return std::nullopt;
    return sink;
}

void noteSuccess(pa_context*, int success, void* data) {
    *static_cast<int*>(data) = success ? 1 : 0;
}

} // namespace

std::optional<double> PulseMixer::volume() {
    PulseSession session(timeoutMs_);
    const auto sink = defaultSink(session);
    if (!sink) return std::nullopt;
    // The loudest channel counts. For example, channels at PA_VOLUME_NORM and at half of it give
    // 1.0.
    return double(pa_cvolume_max(&sink->volume)) / PA_VOLUME_NORM;
}

std::optional<bool> PulseMixer::muted() {
    PulseSession session(timeoutMs_);
    const auto sink = defaultSink(session);
    if (!sink) return std::nullopt;
    return sink->muted;
}

bool PulseMixer::setVolume(double level) {
    // Writing the test as `!(level >= 0)` rejects NaN as well as negative values; 4 is the upper
    // limit, which is four times the normal volume.
    if (!(level >= 0) || level > 4) return false;
    PulseSession session(timeoutMs_);
    auto sink = defaultSink(session);
    if (!sink) return false;
    // For example, a level of 0.5 becomes half of PA_VOLUME_NORM, rounded to the nearest step.
    const auto target = pa_volume_t(std::lround(level * PA_VOLUME_NORM));
    // Scaling keeps the balance; a sink at zero has none to keep.
    if (pa_cvolume_max(&sink->volume) == PA_VOLUME_MUTED)
        pa_cvolume_set(&sink->volume, sink->volume.channels, target);
    else
        pa_cvolume_scale(&sink->volume, target);
    // `ok` stays at -1 if the callback never ran, and only 1 counts as success.
    int ok = -1;
    pa_operation* op = pa_context_set_sink_volume_by_name(session.context(), kDefaultSink,
                                                          &sink->volume, noteSuccess, &ok);
    return session.finish(op) && ok == 1;
}

bool PulseMixer::setMuted(bool muted) {
    PulseSession session(timeoutMs_);
    // Muting needs only a ready connection, not the sink's current state.
    if (!session.ready()) return false;
    int ok = -1;
    pa_operation* op = pa_context_set_sink_mute_by_name(session.context(), kDefaultSink,
                                                        muted ? 1 : 0, noteSuccess, &ok);
    return session.finish(op) && ok == 1;
}

} // namespace lorvanta::platform
