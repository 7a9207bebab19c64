// The reminder timer: fixed, random and clock-aligned intervals.
#include <algorithm>
#include <climits>

#include "main_window_fixture.h"
#include "platform/runtime.h"

namespace {

using Reminder = MainWindowScenario;
using Times = std::vector<std::string>;

// A seed whose first draw is `r`.
std::uint32_t SeedFor(int r) {
    for (std::uint32_t seed = 0;; ++seed) {
        platform::srand(seed);
        if (platform::rand() == r) {
            return seed;
        }
    }
}

// The draws that follow `seed`.
std::vector<int> DrawsAfter(std::uint32_t seed, int count) {
    platform::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(platform::rand());
    }
    return draws;
}

// A random period in seconds for the draw r and a maximum of maxMins minutes.
int RandomSecs(int r, int maxMins) {
    const int n = static_cast<int>((r * (1.0 / 32767)) * (60 * maxMins)) + 1;
    return n < 30 ? n + 30 : n;
}

TEST_F(Reminder, SynchronisedToTheClockItsFirstBellFallsOnTheInterval) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_REM_MINUTES, "15");
    host.Click(IDC_REM_START);
    EXPECT_EQ(dlg.m_nRemSyncSecs, 450);
    EXPECT_EQ(Text(IDC_REM_START), "Stop");
    EXPECT_TRUE(host.TimerArmed(dlg, TIMER_REMINDER_SYNC));
    host.Advance(500);  // the first tick, in the same second
    EXPECT_EQ(Text(IDC_REM_REMAINING), "7 mins. 30 secs.");
    EXPECT_TRUE(host.Sounds().empty());  // a fixed interval rings no bell at the start
    host.AdvanceTo(10, 45, 1);
    EXPECT_EQ(BellTimes(), (Times{"10:15:00.000", "10:30:00.000", "10:45:00.000"}));
    EXPECT_TRUE(dlg.m_bRemSyncing && dlg.m_bRemRunning);
    EXPECT_FALSE(host.TimerArmed(dlg, TIMER_REMINDER_SYNC));
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_REMINDER), 900000u);
    EXPECT_EQ(Text(IDC_REM_REMAINING), "14 mins. 59 secs.");
}

TEST_F(Reminder, FirstPeriodLengths) {
    struct Case {
        int hour, minute, second;
        bool sync;
        const char* interval;
        int firstSecs;
    } cases[] = {
        {10, 15, 0, true, "15", 900},  // on the dot: a whole interval, never zero
        {10, 14, 59, true, "15", 1},
        {10, 7, 30, false, "15", 900},   // not synchronised: the whole interval, on the same timer
        {10, 7, 30, true, "120", 6750},  // to the even hours counted from midnight: 12:00
        {23, 59, 0, true, "360", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        CTimerDlg window;
        window.m_bSyncToClock = c.sync;
        host.SetLocalTime(2026, 12, 11, c.hour, c.minute, c.second);
        host.Open(window);
        host.SelectText(IDC_REM_MINUTES, c.interval);
        host.Click(IDC_REM_START);
        EXPECT_EQ(window.m_nRemSyncSecs, c.firstSecs);
        EXPECT_EQ(host.TimerPeriod(window, TIMER_REMINDER_SYNC), c.firstSecs * 1000u);
        CloseAndForget();
    }
}

TEST_F(Reminder, RandomRingsAtStartAndDrawsEachPeriodAfresh) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_REM_MINUTES, "Random");
    const std::uint32_t seed = SeedFor(32767);
    const int second = RandomSecs(DrawsAfter(seed, 2)[1], 30);
    ASSERT_NE(second, 1801);
    platform::srand(seed);
    host.Click(IDC_REM_START);
    EXPECT_EQ(BellTimes(), Times{"10:07:30.000"});
    EXPECT_EQ(dlg.m_nRemRandomSecs, 1801);  // the most the default 30 minutes give
    EXPECT_FALSE(dlg.m_bRemSyncing);
    EXPECT_FALSE(host.TimerArmed(dlg, TIMER_REMINDER_SYNC));
    host.Advance(500);
    EXPECT_EQ(Text(IDC_REM_REMAINING), "30 mins. 1 secs.");
    host.AdvanceSeconds(1801);
    EXPECT_EQ(BellTimes(), (Times{"10:07:30.000", "10:37:31.000"}));
    // The next period takes the next draw.
    EXPECT_EQ(dlg.m_nRemRandomSecs, second);
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_REMINDER), second * 1000u);
    host.AdvanceSeconds(second);
    EXPECT_EQ(BellTimes(),
              (Times{"10:07:30.000", "10:37:31.000",
                     sim::SimHost::TimeOfDay(host.Sounds()[1].atMs + 1000LL * second)}));
}

TEST_F(Reminder, APeriodIsDrawnBeforeItsBellsPickButAfterThePickAtTheStart) {
    const Times files{"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"};
    for (const std::string& name : files) {
        dir.WriteFile(name, "RIFF");
    }
    OpenAt(10, 7, 30);
    host.SelectText(IDC_REM_MINUTES, "Random");
    host.SelectText(IDC_REM_SOUND, "Random Soundfile");
    const std::uint32_t seed = 4242;
    const std::vector<int> r = DrawsAfter(seed, 6);
    platform::srand(seed);
    const std::int64_t start = host.NowMs();
    host.Click(IDC_REM_START);
    // Eight entries: the six files, "Internal Chime" and "Random Soundfile".
    auto pick = [&](int draw) {
        const int index = draw * 8 / 32767;
        return index < 6 ? files[index] : std::string("(chime)");
    };
    const std::int64_t first = start + 1000LL * RandomSecs(r[1], 30);
    const std::int64_t second = first + 1000LL * RandomSecs(r[2], 30);
    host.Advance(second - start);
    EXPECT_EQ(Bells(), (std::vector<Bell>{{"10:07:30.000", pick(r[0])},
                                          {sim::SimHost::TimeOfDay(first), pick(r[3])},
                                          {sim::SimHost::TimeOfDay(second), pick(r[5])}}));
}

TEST_F(Reminder, RandomLengthsFollowTheFormula) {
    struct Case {
        int maxMins;
        int r;
        int secs;
    } cases[] = {
        {31, 17969, 1020},  // not the exact quotient 1020, truncated to 1019, plus one
        {30, 0, 31},
        {30, 29 * 32767 / 1800 + 1, 30},  // t = 29 gives 30 exactly
        {30, 510, 59},                    // t = 28: the lengths 31..59 come from t = 0..28 too
        {0, 12345, 31},                   // a maximum of 0: always 31 seconds
        // The maximum in seconds is a 32-bit product and wraps as one.
        {INT_MIN, 17969, 31},   // 60 times it is 0 in 32 bits
        {INT_MAX, 17969, -1},   // and this is -60
        {INT_MAX, 32767, -29},  // the product itself: t = -60
        {-1, 17969, -1},
        {35791, 32767, 2147461},  // the longest that fits the timer's count
        {35792, 32767, 2147521},  // past it: the timer is held to the longest
        {35791394, 32767, 2147483641},
        {35791395, 17969, -1177652263},  // the product wraps to -2147483596
        {71582789, 17969, 55},           // and this one to 44
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxMins) + " minutes, r = " + std::to_string(c.r));
        CTimerDlg window;
        window.m_nMaxRandomMins = c.maxMins;
        host.SetLocalTime(2026, 12, 11, 10, 7, 30);
        host.Open(window);
        host.SelectText(IDC_REM_MINUTES, "Random");
        platform::srand(SeedFor(c.r));
        host.Click(IDC_REM_START);
        EXPECT_EQ(window.m_nRemRandomSecs, c.secs);
        // A length beyond the longest timer is held to it, timer and readout alike.
        const long long armed = std::min<long long>(c.secs, 0x7FFFFFFF / 1000);
        host.Advance(500);
        if (armed > 0) {
            EXPECT_EQ(host.TimerPeriod(window, TIMER_REMINDER), armed * 1000);
            EXPECT_EQ(Text(IDC_REM_REMAINING), CTimerDlg::FormatRemaining(static_cast<int>(armed)));
        } else {
            EXPECT_FALSE(host.TimerArmed(window, TIMER_REMINDER));
            EXPECT_EQ(Text(IDC_REM_REMAINING), "");
        }
        CloseAndForget();
    }
}

TEST_F(Reminder, ANegativeMaximumCanArmNothingWhileTheCaptionSaysStop) {
    struct Case {
        int r;
        int secs;
    } cases[] = {
        {32767, -29},  // t = -60: n = -59 + 30
        {17000, 0},    // t = -31: n = -30 + 30, a period of nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        CTimerDlg window;
        window.m_nMaxRandomMins = -1;
        host.Open(window);
        host.SelectText(IDC_REM_MINUTES, "Random");
        platform::srand(SeedFor(c.r));
        host.Click(IDC_REM_START);
        EXPECT_EQ(window.m_nRemRandomSecs, c.secs);
        host.AdvanceSeconds(60);
        EXPECT_EQ(host.Sounds().size(), 1u);
        EXPECT_FALSE(window.m_bRemRunning);
        EXPECT_FALSE(host.TimerArmed(window, TIMER_REMINDER));
        EXPECT_EQ(Text(IDC_REM_START), "Stop");
        CloseAndForget();
        host.ClearLog();
    }
}

TEST_F(Reminder, APeriodEndingOnADrawOfNothingRingsAndArmsNoMore) {
    dlg.m_nMaxRandomMins = -1;
    OpenAt(10, 7, 30);
    host.SelectText(IDC_REM_MINUTES, "Random");
    // A first draw that gives a period, then one that gives none.
    std::uint32_t seed = 0;
    while (DrawsAfter(seed, 2)[0] > 16000 || DrawsAfter(seed, 2)[1] < 17000) {
        ++seed;
    }
    platform::srand(seed);
    host.Click(IDC_REM_START);
    const int first = dlg.m_nRemRandomSecs;
    ASSERT_GT(first, 0);
    host.AdvanceSeconds(first);
    EXPECT_EQ(BellTimes().size(), 2u);  // that period's bell still rings
    EXPECT_LE(dlg.m_nRemRandomSecs, 0);
    host.AdvanceSeconds(3600);
    EXPECT_EQ(BellTimes().size(), 2u);
    EXPECT_FALSE(host.TimerArmed(dlg, TIMER_REMINDER));
    EXPECT_TRUE(dlg.m_bRemRunning);  // until the user stops it
    EXPECT_EQ(Text(IDC_REM_START), "Stop");
}

TEST_F(Reminder, AnIntervalOfZeroArmsNothingAndTheNextPressStartsAgain) {
    dlg.m_nCustomRemMins = 0;
    OpenAt(10, 7, 30);
    host.Select(IDC_REM_MINUTES, 13);
    host.Click(IDC_REM_START);
    EXPECT_EQ(Text(IDC_REM_START), "Stop");
    EXPECT_FALSE(dlg.m_bRemRunning || dlg.m_bRemSyncing);
    host.AdvanceSeconds(600);
    EXPECT_EQ(Text(IDC_REM_REMAINING), "");
    EXPECT_TRUE(host.Sounds().empty());
    host.Click(IDC_REM_START);
    EXPECT_EQ(Text(IDC_REM_START), "Stop");
}

TEST_F(Reminder, ANegativeCustomIntervalArmsNothing) {
    dlg.m_nCustomRemMins = -5;
    OpenAt(10, 7, 30);
    host.Select(IDC_REM_MINUTES, 13);
    host.Click(IDC_REM_START);
    host.AdvanceSeconds(3600);
    EXPECT_FALSE(host.TimerArmed(dlg, TIMER_REMINDER_SYNC) || host.TimerArmed(dlg, TIMER_REMINDER));
    EXPECT_TRUE(host.Sounds().empty());
}

TEST_F(Reminder, AHugeCustomIntervalIsHeldToTheLongestTimer) {
    dlg.m_nCustomRemMins = 50000;
    dlg.m_bSyncToClock = 0;
    OpenAt(10, 7, 30);
    host.Select(IDC_REM_MINUTES, 13);
    host.Click(IDC_REM_START);
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_REMINDER_SYNC), 2147483000u);
    host.AdvanceSeconds(60);
    EXPECT_TRUE(host.Sounds().empty());
    EXPECT_EQ(Text(IDC_REM_REMAINING), CTimerDlg::FormatRemaining(2147483 - 60));
}

TEST_F(Reminder, StoppingOrChangingTheIntervalEndsItAndClearsTheReadout) {
    OpenAt(10, 7, 30);
    struct Case {
        bool byList;
        bool inFirstPeriod;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byList ? "list" : "button") +
                     (c.inFirstPeriod ? ", first period" : ", regular periods"));
        host.SelectText(IDC_REM_MINUTES, "5");
        host.Click(IDC_REM_START);
        ASSERT_TRUE(host.TimerArmed(dlg, TIMER_REMINDER_SYNC));  // also after a stop
        // Each start is at half past a minute: 150 s before the first bell.
        host.AdvanceSeconds(c.inFirstPeriod ? 60 : 600);
        ASSERT_TRUE(host.TimerArmed(dlg, c.inFirstPeriod ? TIMER_REMINDER_SYNC : TIMER_REMINDER));
        if (c.byList) {
            host.SelectText(IDC_REM_MINUTES, "10");
        } else {
            host.Click(IDC_REM_START);
        }
        EXPECT_EQ(Text(IDC_REM_START), "Start");
        EXPECT_EQ(Text(IDC_REM_REMAINING), "");
        EXPECT_FALSE(host.TimerArmed(dlg, TIMER_REMINDER) ||
                     host.TimerArmed(dlg, TIMER_REMINDER_SYNC));
        const std::size_t bells = host.Sounds().size();
        host.AdvanceSeconds(1200);
        EXPECT_EQ(host.Sounds().size(), bells);
    }
}

TEST_F(Reminder, StartsByItselfWhenAsked) {
    dlg.m_bAutoStartReminder = 1;
    OpenAt(10, 7, 30);
    EXPECT_TRUE(dlg.m_bRemSyncing);
    EXPECT_EQ(dlg.m_nRemSyncSecs, 750);  // 20 minutes, aligned: 10:20:00
    EXPECT_EQ(Text(IDC_REM_START), "Stop");
}

TEST_F(Reminder, ItsBellIsSkippedInTheMinuteOfAClockBellOrAnAlarm) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_REM_MINUTES, "5");
    host.Click(IDC_REM_START);
    // As the tick leaves them when a bell of 10:10 or 10:15 has just rung.
    host.AdvanceTo(10, 9, 59);
    host.Advance(600);
    g_nLastAlarmMinute = 610;
    host.AdvanceTo(10, 14, 59);
    host.Advance(600);
    g_bClockBellPlayed = 1;
    host.AdvanceTo(10, 20, 1);
    EXPECT_EQ(BellTimes(), Times{"10:20:00.000"});  // periods went on, silent
}

TEST_F(Reminder, TheReadoutStaysRightAcrossMidnight) {
    OpenAt(23, 50, 0);
    host.SelectText(IDC_REM_MINUTES, "30");
    dlg.m_bSyncToClock = 0;
    host.Click(IDC_REM_START);
    host.AdvanceTo(0, 5, 0);
    EXPECT_EQ(Text(IDC_REM_REMAINING), "15 mins. 0 secs.");
}

}  // namespace

namespace {

TEST_F(Reminder, APeriodEndingDuringTheEndBellIsHandledLateAndOnce) {
    dlg.m_nCustomMedMins = 2;
    dlg.m_bSyncToClock = 0;
    OpenAt(10, 0, 0);
    host.SelectText(IDC_REM_MINUTES, "5");
    host.Click(IDC_REM_START);  // 10:00:00: a bell due at 10:05:00
    host.AdvanceTo(10, 2, 57);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Select(IDC_MED_MINUTES, 13);
    host.Click(IDC_MED_START);  // ends 10:04:57; its end bell holds until 10:05:04
    host.AdvanceTo(10, 11, 0);
    EXPECT_EQ(BellTimes(), (Times{"10:02:57.000", "10:04:57.000", "10:05:00.000", "10:05:04.000",
                                  "10:05:04.000", "10:10:04.000"}));
}

}  // namespace
