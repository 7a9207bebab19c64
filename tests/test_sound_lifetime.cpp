// When the sound path readied for bells is let go, on a clock of the test's own.
#include <gtest/gtest.h>

#include "platform/sound_lifetime.h"

namespace {

using platform::SoundLifetime;
using Step = SoundLifetime::Step;
using namespace std::chrono_literals;

const SoundLifetime::Clock::time_point kStart{};

struct Case {
    const char* what;
    bool held;
    std::chrono::milliseconds soundUntil;  // from a readying at the start
    std::chrono::milliseconds lastWait;    // still kept then
    Step then;                             // and 1 ms later
};

class SoundKept : public testing::TestWithParam<Case> {};

TEST_P(SoundKept, UntilTheBellAndItsTailAreOver) {
    const Case& c = GetParam();
    SoundLifetime life;
    life.Readied(kStart);
    life.Held(c.held);
    life.Heard(kStart, c.soundUntil);
    EXPECT_EQ(life.At(kStart + c.lastWait, false), Step::Wait);
    EXPECT_EQ(life.NextLook(kStart + c.lastWait, false), kStart + c.lastWait + 1ms);
    EXPECT_EQ(life.At(kStart + c.lastWait + 1ms, false), c.then);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundKept,
                         testing::Values(
                             // Readied, then nothing rang (the bell was kept quiet): ten seconds.
                             Case{"readied", false, 0ms, 9999ms, Step::LetGo},
                             // A short bell inside the readied time changes nothing.
                             Case{"short_bell", false, 3000ms, 9999ms, Step::LetGo},
                             // The chime: heard for 20 s, then its last buffers' 2 s.
                             Case{"chime", false, 20000ms, 21999ms, Step::LetGo},
                             // Held by a running meditation: only the stream goes.
                             Case{"held", true, 20000ms, 21999ms, Step::CloseStream}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.what; });

TEST(SoundLifetime, NeverLetGoBetweenTheEndBellsStrikes) {
    SoundLifetime life;
    life.Heard(kStart, 1000ms);
    // Long past the tail, but asleep between strikes: looked at again later,
    // never at once (the loop would spin).
    const auto late = kStart + 60s;
    EXPECT_EQ(life.At(late, true), Step::Wait);
    EXPECT_EQ(life.NextLook(late, true), late + SoundLifetime::kTail);
    // Awake again, the next strike heard: kept for it and its tail.
    life.Heard(late, 20s);
    EXPECT_EQ(life.At(late + 21s, false), Step::Wait);
    EXPECT_EQ(life.At(late + 22s, false), Step::LetGo);
    // Let go of the hold: the whole path goes.
    life.Held(true);
    EXPECT_EQ(life.At(late + 22s, false), Step::CloseStream);
    life.Held(false);
    EXPECT_EQ(life.At(late + 22s, false), Step::LetGo);
}

// Looked at again and again once the sound is over, the tail is still the
// last sound's: the path goes two seconds after it, not two after each look.
TEST(SoundLifetime, LookingAgainNeverMovesTheTail) {
    SoundLifetime life;
    life.Heard(kStart, 1000ms);
    for (auto at = kStart + 1000ms; at < kStart + 3000ms; at += 500ms) {
        life.Heard(at, 0ms);
        EXPECT_EQ(life.At(at, false), Step::Wait);
    }
    life.Heard(kStart + 3000ms, 0ms);
    EXPECT_EQ(life.At(kStart + 3000ms, false), Step::LetGo);
}

}  // namespace
