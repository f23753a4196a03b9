/*
 * Keeps one process-wide state under a mutex: the current sink and the notices posted while no
 * sink was set. post either queues a notice or hands it to the sink, setSink drains the queue into
 * a new sink, and takePending empties the queue without delivering anything.
 */
#include "notices.h"

#include <QList>
#include <mutex>

namespace lorvanta::notices {

namespace {

struct State {
    std::mutex mutex;
    Sink sink;
    QList<Notice> pending;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void post(const QString& caption, const QString& text) {
    State& s = state();
    Sink sink;
    {
        std::lock_guard lock(s.mutex);
        if (!s.sink) {
            s.pending.append({caption, text});
            return;
        }
        sink = s.sink;
    }
    // Outside the lock: the sink may post again or set another sink.
    sink({caption, text});
}

void setSink(Sink sink) {
    State& s = state();
    QList<Notice> pending;
    {
        std::lock_guard lock(s.mutex);
        s.sink = sink;
        // An empty sink leaves the queue untouched, so queued notices keep waiting for the next
        // listener.
        if (sink) pending.swap(s.pending);
    }
    for (const Notice& n : pending)
        sink(n);
}

QList<Notice> takePending() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    QList<Notice> out;
    out.swap(s.pending);
    return out;
}

} // namespace lorvanta::notices
