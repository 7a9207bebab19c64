#include "platform/timer_queue.h"

#include <algorithm>

#include "platform/dialog.h"

namespace platform {

namespace {
constexpr std::int64_t kMinimumPeriodMs = 10;
}  // namespace

// On the timers' clock: just after the wall clock's next multiple of `period`.
std::int64_t TimerQueue::NextOnTheWall(std::int64_t period, std::int64_t now,
                                       std::int64_t wallNow) const {
    const std::int64_t intoPeriod = ((wallNow - wallClockLagMs_) % period + period) % period;
    return now + (period - intoPeriod);
}

void TimerQueue::Set(Dialog& owner, unsigned id, std::uint32_t periodMs, TimerPhase phase,
                     std::int64_t now, std::int64_t wallNow) {
    Kill(owner, id);
    const std::int64_t period = std::max<std::int64_t>(periodMs, kMinimumPeriodMs);
    const std::int64_t due =
        phase == TimerPhase::WallClock ? NextOnTheWall(period, now, wallNow) : now + period;
    timers_.push_back({&owner, id, period, phase, due, nextOrder_++});
}

void TimerQueue::Kill(Dialog& owner, unsigned id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

void TimerQueue::KillAll(Dialog& owner) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == &owner; });
}

bool TimerQueue::IsArmed(const Dialog& owner, unsigned id) const {
    return Period(owner, id).has_value();
}

std::optional<std::uint32_t> TimerQueue::Period(const Dialog& owner, unsigned id) const {
    for (const Timer& t : timers_) {
        if (t.owner == &owner && t.id == id) {
            return static_cast<std::uint32_t>(t.period);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> TimerQueue::NextDue() const {
    std::optional<std::int64_t> next;
    for (const Timer& t : timers_) {
        if (!next || t.due < *next) {
            next = t.due;
        }
    }
    return next;
}

std::optional<TimerQueue::Due> TimerQueue::TakeDue(std::int64_t now, std::int64_t wallNow) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->due <= now && (earliest == timers_.end() || it->due < earliest->due ||
                               (it->due == earliest->due && it->order < earliest->order))) {
            earliest = it;
        }
    }
    if (earliest == timers_.end()) {
        return std::nullopt;
    }
    if (earliest->phase == TimerPhase::WallClock) {
        // Just after the next multiple past the wall clock as it reads now:
        // a late delivery or a step of the wall clock does not move the
        // phase, and no period goes without a notification once the thread
        // is free, however little of the one this delivery sees is left.
        const std::int64_t intoPeriod =
            (wallNow % earliest->period + earliest->period) % earliest->period;
        earliest->due = now + (earliest->period - intoPeriod) + wallClockLagMs_;
    } else {
        earliest->due += earliest->period;
        if (earliest->due <= now) {
            earliest->due = now + earliest->period;
        }
    }
    return Due{earliest->owner, earliest->id};
}

WakeUpTimers::WakeUpTimers(Clock clock, Clock wallClock, WakeUp wakeUp)
    : clock_(std::move(clock)), wallClock_(std::move(wallClock)), wakeUp_(std::move(wakeUp)) {}

void WakeUpTimers::Set(Dialog& owner, unsigned id, std::uint32_t periodMs, TimerPhase phase) {
    queue_.Set(owner, id, periodMs, phase, clock_(), wallClock_());
    Reschedule();
}

void WakeUpTimers::Kill(Dialog& owner, unsigned id) {
    queue_.Kill(owner, id);
    Reschedule();
}

void WakeUpTimers::KillAll(Dialog& owner) {
    queue_.KillAll(owner);
    Reschedule();
}

void WakeUpTimers::Reschedule() {
    const std::optional<std::int64_t> next = queue_.NextDue();
    wakeUp_(next ? std::optional(std::max<std::int64_t>(*next - clock_(), 0)) : std::nullopt);
}

bool WakeUpTimers::DeliverDue() {
    const std::optional<TimerQueue::Due> due = queue_.TakeDue(clock_(), wallClock_());
    Reschedule();  // before the handler, which may run a nested loop
    if (due) {
        due->owner->DispatchTimer(due->id);
    }
    return due.has_value();
}

}  // namespace platform
