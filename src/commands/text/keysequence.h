#pragma once

#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lorvanta {

namespace platform {
class KeySender;
}
class Scheduler;

// One step of synthetic input: a key (by keysym) tapped, pressed or
// released, a character typed, a wait, an action of its own (clipboard
// work; false abandons the sequence), or a wait until a condition holds
// (checked at once and then every `every` ms, at most `ms` long, then the
// sequence goes on anyway).
struct KeyStep {
    enum class Kind { Tap, Press, Release, Character, Wait, Action, WaitUntil };
    Kind kind;
    quint32 value = 0; // keysym, or the character's code point
    int ms = 0;
    std::function<bool()> action;
    int every = 10;

    static KeyStep tap(quint32 keysym) { return {Kind::Tap, keysym, 0, {}}; }
    static KeyStep press(quint32 keysym) { return {Kind::Press, keysym, 0, {}}; }
    static KeyStep release(quint32 keysym) { return {Kind::Release, keysym, 0, {}}; }
    static KeyStep character(char32_t c) { return {Kind::Character, quint32(c), 0, {}}; }
    static KeyStep wait(int ms) { return {Kind::Wait, 0, ms, {}}; }
    static KeyStep act(std::function<bool()> a) { return {Kind::Action, 0, 0, std::move(a)}; }
    static KeyStep waitUntil(std::function<bool()> c, int ms, int every = 10) {
        return {Kind::WaitUntil, 0, ms, std::move(c), every};
    }

    // A key or character, not a wait or an action.
    bool sendsKey() const {
        return kind != Kind::Wait && kind != Kind::Action && kind != Kind::WaitUntil;
    }
};

// A whole sequence, and what runs when it ends, however it ends (the
// clipboard's old content goes back even when a key could not be sent).
struct KeySequence {
    std::vector<KeyStep> steps;
    std::vector<std::function<void()>> atEnd;
    bool sendsKeys() const;
};

// Runs sequences one after the other without blocking the event loop: waits
// are timers. Keys a sequence pressed and did not release are released when
// it ends, also when a step failed; the sender's spare keys are restored a
// moment later, when the target has read the last key.
class SequenceRunner {
public:
    SequenceRunner(platform::KeySender& sender, Scheduler& scheduler);
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // How long the target gets to read the last key before spare keys go.
    static constexpr int kSettleMs = 80;

    // Queues the sequence; `done` learns whether every step worked. False
    // (and nothing queued) when it needs keys and none can be sent here.
    bool run(KeySequence sequence, std::function<void(bool ok)> done = {});
    bool busy() const { return !queue_.empty(); }

private:
    struct Job {
        KeySequence sequence;
        std::function<void(bool)> done;
        size_t next = 0;
        int waited = 0; // ms spent in the current WaitUntil
        std::vector<quint32> held;
    };
    void resume();
    bool perform(Job& job, const KeyStep& step);
    void end(bool ok);
    void later(int ms, std::function<void()> work);

    platform::KeySender& sender_;
    Scheduler& scheduler_;
    std::deque<Job> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lorvanta
