#pragma once

// Time, randomness and deferred work, behind seams that tests and dry runs
// replace: a test never waits for a real timer or depends on a real die.

#include <QDateTime>
#include <functional>
#include <memory>

namespace lorvanta {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Uniform integers. The system one draws from the operating system's
// cryptographic source, which passwords need.
class Random {
public:
    virtual ~Random() = default;
    // A uniform integer in [0, bound); 0 when bound is 0.
    virtual quint32 below(quint32 bound) = 0;
};

// A periodic timer: it fires until it is destroyed.
class Repeating {
public:
    virtual ~Repeating() = default;
};

// Runs work later on the main thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(int milliseconds, std::function<void()> work) = 0;
    // Runs `work` every `milliseconds` until the returned timer is destroyed.
    virtual std::unique_ptr<Repeating> every(int milliseconds, std::function<void()> work) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SystemRandom final : public Random {
public:
    quint32 below(quint32 bound) override;
};

// QTimer-driven: the work runs from the event loop, so nothing blocks it.
class EventLoopScheduler final : public Scheduler {
public:
    void after(int milliseconds, std::function<void()> work) override;
    std::unique_ptr<Repeating> every(int milliseconds, std::function<void()> work) override;
};

class FixedClock;

// Virtual time: `run` executes the queued work in time order at once and
// keeps the time it would have taken. Dry runs and tests use it. Periodic
// timers never end by themselves, so they fire only while `advance` moves
// the time on.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;
    void after(int milliseconds, std::function<void()> work) override;
    std::unique_ptr<Repeating> every(int milliseconds, std::function<void()> work) override;
    // Runs everything queued, including work queued by that work; periodic
    // timers do not fire.
    void run();
    // Moves the time on by `milliseconds`, running what falls due on the
    // way (periodic timers included) in time order.
    void advance(qint64 milliseconds);
    qint64 elapsed() const { return now_; }
    bool idle() const { return queue_.empty(); }
    size_t pending() const { return queue_.size(); }
    // How often periodic timers have fired in all.
    qint64 ticks() const { return ticks_; }
    // A clock that shows the virtual time: its time when this is called,
    // plus the time elapsed since.
    void drive(FixedClock& clock);

private:
    struct Item {
        qint64 at;
        quint64 order;
        std::function<void()> work;
    };
    struct Periodic;
    void moveTo(qint64 at);
    bool runNextDue(qint64 until, bool ticks);
    std::vector<Item> queue_;
    std::vector<Periodic*> periodic_;
    qint64 now_ = 0;
    quint64 counter_ = 0;
    qint64 ticks_ = 0;
    FixedClock* clock_ = nullptr;
    QDateTime clockBase_;
    qint64 clockStart_ = 0;
    std::shared_ptr<bool> alive_;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(QDateTime t) { t_ = std::move(t); }

private:
    QDateTime t_;
};

// Answers from a list, round and round; for tests of dice and coins.
class SequenceRandom final : public Random {
public:
    explicit SequenceRandom(std::vector<quint32> values) : values_(std::move(values)) {}
    quint32 below(quint32 bound) override {
        if (bound == 0 || values_.empty()) return 0;
        const quint32 v = values_[next_++ % values_.size()];
        return v % bound;
    }

private:
    std::vector<quint32> values_;
    size_t next_ = 0;
};

} // namespace lorvanta
