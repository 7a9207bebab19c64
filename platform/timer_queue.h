// Window timers as the program relies on them, independent of any clock
// source: each host feeds it its own notion of "now" in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host.h"

namespace platform {

class Dialog;

class TimerQueue {
  public:
    struct Due {
        Dialog* owner;
        unsigned id;
    };

    // Times are the timers' own clock, `now`, and the wall clock at that
    // moment, `wallNow`, both in milliseconds.
    //
    // Arms (or re-arms, restarting it) the timer; the first notification is
    // one period from `now`, or for a wall-clock timer just after the next
    // multiple of its period on the wall clock. A period of 0 counts as 10 ms.
    void Set(Dialog& owner, unsigned id, std::uint32_t periodMs, TimerPhase phase, std::int64_t now,
             std::int64_t wallNow);
    void Kill(Dialog& owner, unsigned id);
    void KillAll(Dialog& owner);
    bool IsArmed(const Dialog& owner, unsigned id) const;
    std::optional<std::uint32_t> Period(const Dialog& owner, unsigned id) const;

    // When the earliest armed timer falls due.
    std::optional<std::int64_t> NextDue() const;
    // The earliest timer due at `now` or before, rescheduled for its next
    // period. Periods missed while the thread was busy collapse into this one
    // notification: the next one comes a period after the last one due, or a
    // period from now when that moment has passed too; a wall-clock timer's
    // next one comes just after the next multiple of its period after `wallNow`
    // on the wall, however close.
    std::optional<Due> TakeDue(std::int64_t now, std::int64_t wallNow);

    // How long after the wall clock's multiple a wall-clock timer comes: on a
    // real machine the second has surely begun by then, even on a clock being
    // slewed; a simulated one, whose clocks agree exactly, needs no margin.
    static constexpr std::int64_t kWallClockLagMs = 2;
    explicit TimerQueue(std::int64_t wallClockLagMs = kWallClockLagMs)
        : wallClockLagMs_(wallClockLagMs) {}

  private:
    struct Timer {
        Dialog* owner;
        unsigned id;
        std::int64_t period;
        TimerPhase phase;
        std::int64_t due;
        std::uint64_t order;  // ties go in the order the timers were armed
    };
    std::int64_t NextOnTheWall(std::int64_t period, std::int64_t now, std::int64_t wallNow) const;

    std::int64_t wallClockLagMs_;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
};

// The window timers of a host that has one system timer to wake it: keeps
// the queue, and asks for the wake-up when the earliest timer falls due.
class WakeUpTimers {
  public:
    using Clock = std::function<std::int64_t()>;  // milliseconds
    // Milliseconds from now, at least 0; none when no timer is armed.
    using WakeUp = std::function<void(std::optional<std::int64_t> inMs)>;

    // `clock` is the timers' own, never going back; `wallClock` the calendar
    // time, which may be set either way.
    WakeUpTimers(Clock clock, Clock wallClock, WakeUp wakeUp);

    void Set(Dialog& owner, unsigned id, std::uint32_t periodMs, TimerPhase phase);
    void Kill(Dialog& owner, unsigned id);
    void KillAll(Dialog& owner);
    // On a wake-up: notifies one due timer's dialog, so input waiting in the
    // queue goes before the next; false when none was due.
    bool DeliverDue();

  private:
    void Reschedule();

    Clock clock_;
    Clock wallClock_;
    WakeUp wakeUp_;
    TimerQueue queue_;
};

}  // namespace platform
