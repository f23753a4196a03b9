/*
 * Real and virtual versions of the seams. SystemRandom and EventLoopScheduler pass work on to Qt's
 * system random source and its timers. ManualScheduler keeps one-shot items, ordered by due time
 * and then by insertion counter, plus a list of live periodic timers, and moves its own virtual
 * time forward as it runs them; a driven FixedClock follows that time. A shared flag lets a timer
 * that outlives its scheduler skip the scheduler's freed list.
 */
#include "seams.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace lorvanta {

quint32 SystemRandom::below(quint32 bound) {
    // A bound of 0 gives 0 without drawing a number, as Random::below promises.
    return bound == 0 ? 0 : QRandomGenerator::system()->bounded(bound);
}

void EventLoopScheduler::after(int milliseconds, std::function<void()> work) {
    // A negative delay runs as 0; using the application object as the timer's context ties the
    // work to its event loop.
    QTimer::singleShot(std::max(0, milliseconds), QCoreApplication::instance(), std::move(work));
}

namespace {

class QtRepeating final : public Repeating {
public:
    QtRepeating(int milliseconds, std::function<void()> work) : timer_(new QTimer) {
        timer_->setInterval(std::max(1, milliseconds));
        QObject::connect(timer_, &QTimer::timeout, [this, w = std::move(work)] {
            // Ticks nest when the work opens a modal box; each counts.
            const auto alive = alive_;
            ++firing_;
            w();
            if (*alive) --firing_;
        });
        timer_->start();
    }
    ~QtRepeating() override {
        *alive_ = false;
        timer_->stop();
        // A timer stopped from inside one of its ticks is freed once the
        // event loop is back.
        if (firing_ > 0)
            timer_->deleteLater();
        else
            delete timer_;
    }

private:
    QTimer* timer_;
    int firing_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<Repeating> EventLoopScheduler::every(int milliseconds, std::function<void()> work) {
    return std::make_unique<QtRepeating>(milliseconds, std::move(work));
}

// Registers itself in the owner's periodic_ list and removes itself when destroyed. Its first tick
// comes one interval after the virtual time at creation: created at 250 with an interval of 100,
// it fires at 350, 450 and so on.
struct ManualScheduler::Periodic final : Repeating {
    Periodic(ManualScheduler& s, int interval, std::function<void()> w)
        : owner(s), alive(s.alive_), every(std::max(1, interval)), next(s.now_ + every),
          work(std::move(w)) {
        owner.periodic_.push_back(this);
    }
    ~Periodic() override {
        if (!*alive) return;
        auto& list = owner.periodic_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    ManualScheduler& owner;
    std::shared_ptr<bool> alive;
    qint64 every, next;
    std::function<void()> work;
};

ManualScheduler::ManualScheduler() : alive_(std::make_shared<bool>(true)) {}

ManualScheduler::~ManualScheduler() {
    *alive_ = false;
}

void ManualScheduler::after(int milliseconds, std::function<void()> work) {
    // counter_ gives each item its own order value, so items due at the same moment run in the
    // order they were queued.
    queue_.push_back(Item{now_ + std::max(0, milliseconds), counter_++, std::move(work)});
}

std::unique_ptr<Repeating> ManualScheduler::every(int milliseconds, std::function<void()> work) {
    return std::make_unique<Periodic>(*this, milliseconds, std::move(work));
}

void ManualScheduler::drive(FixedClock& clock) {
    clock_ = &clock;
    // Remembers the clock's time and the virtual time at this moment, so each later move sets the
    // clock to that base plus the virtual time elapsed since.
    clockBase_ = clock.now();
    clockStart_ = now_;
}

void ManualScheduler::moveTo(qint64 at) {
    now_ = std::max(now_, at);
    if (clock_) clock_->set(clockBase_.addMSecs(now_ - clockStart_));
}

void ManualScheduler::run() {
    while (!queue_.empty())
        runNextDue(std::numeric_limits<qint64>::max(), false);
}

// Runs the earliest work due at or before `until`; one-shot work goes before
// a periodic tick of the same moment, and periodic ticks only with `ticks`.
// False when nothing is due.
bool ManualScheduler::runNextDue(qint64 until, bool ticks) {
    const auto first =
        std::min_element(queue_.begin(), queue_.end(), [](const Item& a, const Item& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
    Periodic* tick = nullptr;
    if (ticks)
        for (Periodic* p : periodic_)
            if (!tick || p->next < tick->next) tick = p;
    // On a tie, the one-shot item wins: with an item and a tick both due at 300, the item runs now
    // and the tick runs in the next call.
    const bool oneShot =
        first != queue_.end() && first->at <= until && (!tick || first->at <= tick->next);
    if (oneShot) {
        Item item = std::move(*first);
        // The item is moved out and erased before its work runs, so work that queues more items
        // cannot disturb the element being run.
        queue_.erase(first);
        moveTo(item.at);
        item.work();
        return true;
    }
    if (!tick || tick->next > until) return false;
    moveTo(tick->next);
    tick->next += tick->every;
    ++ticks_;
    // The work may destroy its own timer; it runs from a copy.
    const std::function<void()> work = tick->work;
    work();
    return true;
}

void ManualScheduler::advance(qint64 milliseconds) {
    const qint64 until = now_ + std::max<qint64>(0, milliseconds);
    // Only one item or tick runs per call. Advancing 1000 ms over a 100 ms timer created at 0
    // gives ten ticks, at 100, 200 and so on up to 1000.
    while (runNextDue(until, true)) {
    }
    moveTo(until);
}

} // namespace lorvanta
