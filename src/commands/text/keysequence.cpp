/*
 * Queues key sequences and plays them step by step on the event loop. run appends a Job; resume
 * walks the front job's steps until a wait schedules a timer; perform sends each key and records
 * held keys. end releases keys, runs clean-ups and, after a settle delay, pops the job and starts
 * the next. Only the front job runs, and alive_ stops timers that fire after destruction.
 */
#include "keysequence.h"

#include "core/util/seams.h"
#include "platform/keysender.h"

#include <algorithm>

namespace lorvanta {

bool KeySequence::sendsKeys() const {
    return std::any_of(steps.begin(), steps.end(), [](const KeyStep& s) { return s.sendsKey(); });
}

SequenceRunner::SequenceRunner(platform::KeySender& sender, Scheduler& scheduler)
    : sender_(sender), scheduler_(scheduler) {}

SequenceRunner::~SequenceRunner() {
    *alive_ = false;
    // Nothing stays held or borrowed when the program ends mid-sequence, and
    // the clean-ups of every queued sequence run (a paste cut short gives
    // the user's clipboard back).
    if (!queue_.empty()) {
        // Only the front job can hold keys; they are released newest first.
        for (auto it = queue_.front().held.rbegin(); it != queue_.front().held.rend(); ++it)
            sender_.release(*it);
        sender_.finish();
    }
    for (Job& job : queue_)
        for (const auto& cleanup : job.sequence.atEnd)
            cleanup();
}

bool SequenceRunner::run(KeySequence sequence, std::function<void(bool)> done) {
    // A sequence of only waits and actions is queued even without a key sender.
    if (sequence.sendsKeys() && !sender_.available()) return false;
    Job job;
    job.sequence = std::move(sequence);
    job.done = std::move(done);
    queue_.push_back(std::move(job));
    // A sequence queued behind another starts when end pops the one before it.
    if (queue_.size() == 1) resume();
    return true;
}

void SequenceRunner::later(int ms, std::function<void()> work) {
    // The callback keeps its own copy of the flag, so a timer that fires after the destructor does
    // nothing.
    scheduler_.after(ms, [alive = alive_, work = std::move(work)] {
        if (*alive) work();
    });
}

// Runs steps until one has to wait, or the sequence ends.
void SequenceRunner::resume() {
    Job& job = queue_.front();
    const auto& steps = job.sequence.steps;
    while (job.next < steps.size()) {
        const KeyStep& step = steps[job.next];
        if (step.kind == KeyStep::Kind::Wait) {
            ++job.next;
            if (step.ms > 0) return later(step.ms, [this] { resume(); });
            continue;
        }
        if (step.kind == KeyStep::Kind::WaitUntil) {
            // The condition is checked before any timer. With ms 500 and every 10, waited reaches
            // 500 after 50 polls, and the sequence then goes on.
            if (step.action() || job.waited >= step.ms) {
                job.waited = 0;
                ++job.next;
                continue;
            }
            // An every of zero or less polls each millisecond.
            const int every = std::max(step.every, 1);
            job.waited += every;
            return later(every, [this] { resume(); });
        }
        if (!perform(job, step)) return end(false);
        ++job.next;
    }
    end(true);
}

bool SequenceRunner::perform(Job& job, const KeyStep& step) {
    switch (step.kind) {
    case KeyStep::Kind::Tap:
        return sender_.tap(step.value);
    case KeyStep::Kind::Press:
        if (!sender_.press(step.value)) return false;
        job.held.push_back(step.value);
        return true;
    case KeyStep::Kind::Release: {
        const bool ok = sender_.release(step.value);
        // Only the first matching entry is dropped, so a key pressed twice and released once is
        // still released at the end.
        const auto it = std::find(job.held.begin(), job.held.end(), step.value);
        if (it != job.held.end()) job.held.erase(it);
        return ok;
    }
    case KeyStep::Kind::Character:
        return sender_.typeCharacter(char32_t(step.value));
    case KeyStep::Kind::Action:
        return step.action();
    case KeyStep::Kind::Wait:
    case KeyStep::Kind::WaitUntil:
        break;
    }
    return true;
}

void SequenceRunner::end(bool ok) {
    Job& job = queue_.front();
    for (auto it = job.held.rbegin(); it != job.held.rend(); ++it)
        sender_.release(*it);
    job.held.clear();
    for (const auto& cleanup : job.sequence.atEnd)
        cleanup();
    const bool keys = job.sequence.sendsKeys();
    // During the settle wait the finished job stays at the front, so a run in that time only
    // queues its sequence.
    later(keys ? kSettleMs : 0, [this, ok, keys] {
        if (keys) sender_.finish();
        Job finished = std::move(queue_.front());
        queue_.pop_front();
        if (!queue_.empty()) resume();
        // done is called after the next job has resumed, using the moved-out job.
        if (finished.done) finished.done(ok);
    });
}

} // namespace lorvanta
