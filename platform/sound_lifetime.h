// When a sound path readied for bells is let go. Most starts ring nothing for
// minutes, so the path (on Linux a process with the sound library and its
// connection) is readied a little before a bell and let go after it:
// kept 10 s past a readying (the bell it readied for is due within a few
// seconds), while a sound is heard and 2 s after it (its last buffers reach
// the speaker), and never while the program sleeps between the end bell's
// strikes. While held (a meditation or reminder runs, so a bell may come at
// any moment) only the idle stream is closed; the path stays.
#pragma once

#include <chrono>

namespace platform {

class SoundLifetime {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kReadied{10000};
    static constexpr std::chrono::milliseconds kTail{2000};

    enum class Step {
        Wait,         // look again at Next()
        CloseStream,  // held: the stream goes, the path stays
        LetGo,        // the whole path goes
    };

    // A bell is due within a few seconds.
    void Readied(Clock::time_point now) { readyUntil_ = now + kReadied; }
    void Held(bool on) { held_ = on; }
    bool Holding() const { return held_; }
    // At `now` the sound playing is still heard for `left`: when nothing is
    // (left is 0) the last sound's end stands, so looking again never moves
    // its tail.
    void Heard(Clock::time_point now, std::chrono::milliseconds left) {
        if (left.count() > 0) {
            soundEnd_ = now + left;
        }
    }

    // What to do at `now`; `asleep` while the program sleeps between strikes.
    Step At(Clock::time_point now, bool asleep) const;
    // When to look again after At said Wait.
    Clock::time_point NextLook(Clock::time_point now, bool asleep) const;

  private:
    Clock::time_point Due() const;

    Clock::time_point readyUntil_{};
    Clock::time_point soundEnd_{};
    bool held_ = false;
};

}  // namespace platform
