// The meditation timer, from Start to the three strikes of the end bell.
#include "main_window_fixture.h"

namespace {

using Meditation = MainWindowScenario;
using Times = std::vector<std::string>;

TEST_F(Meditation, RunsFromStartToTheThreeStrikesWithTheFirstStartChoices) {
    OpenAt(10, 7, 30);
    host.Click(IDC_MED_START);
    EXPECT_EQ(Text(IDC_MED_START), "Stop");
    EXPECT_TRUE(dlg.m_bMedDelaying);
    host.Advance(500);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "30 mins. 5 secs.");
    host.Advance(4000);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "30 mins. 1 secs.");
    host.Advance(500);  // 10:07:35: the delay is over
    EXPECT_EQ(Bells(), (std::vector<Bell>{{"10:07:35.000", "(chime)"}}));
    EXPECT_TRUE(dlg.m_bMedRunning);
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MEDITATION), 30u * 60000u);
    host.Advance(500);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "30 mins. 0 secs.");  // no jump
    host.AdvanceTo(10, 36, 35);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "1 min. 0 secs.");
    host.AdvanceTo(10, 37, 35);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "");
    EXPECT_EQ(Text(IDC_MED_START), "Start");
    EXPECT_FALSE(dlg.m_bMedRunning || dlg.m_bMedDelaying);
    host.Advance(8000);
    EXPECT_EQ(BellTimes(), (Times{"10:07:35.000", "10:37:35.000", "10:37:38.000", "10:37:42.000"}));
    EXPECT_FALSE(host.TimerArmed(dlg, TIMER_MEDITATION));
}

TEST_F(Meditation, WithoutADelayTheStartBellRingsOnTheClick) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.SelectText(IDC_MED_MINUTES, "5");
    host.Click(IDC_MED_START);
    EXPECT_EQ(BellTimes(), Times{"10:07:30.000"});
    EXPECT_TRUE(dlg.m_bMedRunning);
    EXPECT_FALSE(dlg.m_bMedDelaying);
    host.Advance(500);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "5 mins. 0 secs.");
    host.Advance(5 * 60000);
    EXPECT_EQ(BellTimes(), (Times{"10:07:30.000", "10:12:30.000", "10:12:33.000", "10:12:37.000"}));
}

TEST_F(Meditation, TheStartBellRingsWhenTheChosenDelayIsOver) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_MED_MINUTES, "5");
    for (const char* delay : {"10", "60"}) {
        SCOPED_TRACE(delay);
        host.SelectText(IDC_DELAY_SECS, delay);
        host.ClearLog();
        const std::int64_t start = host.NowMs();
        host.Click(IDC_MED_START);
        EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MED_DELAY), std::stoul(delay) * 1000);
        host.AdvanceSeconds(5 * 60 + 70);
        ASSERT_EQ(host.Sounds().size(), 4u);
        EXPECT_EQ(host.Sounds()[0].atMs - start, std::stoll(delay) * 1000);
        EXPECT_EQ(host.Sounds()[1].atMs - start, (std::stoll(delay) + 5 * 60) * 1000);
    }
}

TEST_F(Meditation, StoppingOrChangingTimeOrDelayEndsItSilently) {
    OpenAt(10, 7, 30);
    struct Case {
        const char* what;
        std::function<void()> stop;
        double after;  // seconds after the click
    } cases[] = {
        {"button during the delay", [&] { host.Click(IDC_MED_START); }, 2},
        {"button during the period", [&] { host.Click(IDC_MED_START); }, 60},
        {"time list", [&] { host.SelectText(IDC_MED_MINUTES, "10"); }, 60},
        {"delay list", [&] { host.SelectText(IDC_DELAY_SECS, "10"); }, 3},
    };
    for (const Case& c : cases) {
        host.SelectText(IDC_DELAY_SECS, "5");
        host.ClearLog();
        host.Click(IDC_MED_START);
        host.AdvanceSeconds(c.after);
        c.stop();
        EXPECT_EQ(Text(IDC_MED_START), "Start") << c.what;
        EXPECT_EQ(Text(IDC_MED_REMAINING), "") << c.what;
        EXPECT_FALSE(host.TimerArmed(dlg, TIMER_MEDITATION) ||
                     host.TimerArmed(dlg, TIMER_MED_DELAY))
            << c.what;
        host.AdvanceSeconds(3600);
        EXPECT_EQ(host.Sounds().size(), c.after > 5 ? 1u : 0u) << c.what;  // the start bell only
        EXPECT_EQ(Text(IDC_MED_REMAINING), "") << c.what;
    }
}

TEST_F(Meditation, TheSoundListNeverStopsItAndTheEndBellTakesTheNewSound) {
    dir.WriteFile("bell.wav", "RIFF");
    OpenAt(10, 7, 30);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.SelectText(IDC_MED_MINUTES, "5");
    host.Click(IDC_MED_START);
    host.AdvanceSeconds(10);
    host.SelectText(IDC_MED_SOUND, "bell.wav");
    EXPECT_TRUE(dlg.m_bMedRunning);
    host.AdvanceSeconds(300);
    EXPECT_EQ(Bells(), (std::vector<Bell>{{"10:07:30.000", "(chime)"},
                                          {"10:12:30.000", "bell.wav"},
                                          {"10:12:33.000", "bell.wav"},
                                          {"10:12:37.000", "bell.wav"}}));
}

TEST_F(Meditation, TimesUnderTwoMinutesRingTheStartBellAndArmNothing) {
    for (int custom : {0, 1}) {
        for (const char* delay : {"0", "5"}) {
            SCOPED_TRACE(std::to_string(custom) + " min, delay " + delay);
            CTimerDlg window;  // a fresh start each time
            window.m_nCustomMedMins = custom;
            host.Open(window);
            host.Select(IDC_MED_MINUTES, 13);
            host.SelectText(IDC_DELAY_SECS, delay);
            host.Click(IDC_MED_START);
            host.AdvanceSeconds(5);
            EXPECT_EQ(host.Sounds().size(), 1u);
            EXPECT_EQ(Text(IDC_MED_START), "Stop");
            EXPECT_FALSE(window.m_bMedRunning || window.m_bMedDelaying);
            EXPECT_FALSE(host.TimerArmed(window, TIMER_MEDITATION));
            if (delay[0] == '0') {
                EXPECT_EQ(Text(IDC_MED_REMAINING), "");
            } else {
                // The last tick of the delay wrote the text, and it stays.
                EXPECT_EQ(Text(IDC_MED_REMAINING), CTimerDlg::FormatRemaining(60 * custom));
            }
            host.Click(IDC_MED_START);  // idle: this starts again
            host.AdvanceSeconds(5);
            EXPECT_EQ(host.Sounds().size(), 2u);
            CloseAndForget();
            host.ClearLog();
        }
    }
}

// Notes what the meditation button reads as each sound begins.
class CaptionAtEachSound : public sim::SimHost {
  public:
    bool PlaySound(const platform::SoundRequest& request) override {
        captions.push_back(Text(IDC_MED_START));
        return sim::SimHost::PlaySound(request);
    }
    std::vector<std::string> captions;
};

TEST(MeditationEnd, TheTimerIsIdleBeforeTheEndBellSounds) {
    g_bClockBellPlayed = 0;
    g_nLastAlarmMinute = kNoAlarmMinute;
    testing_support::TempCurrentDirectory dir;
    CaptionAtEachSound host;
    CTimerDlg dlg;
    host.Open(dlg);
    host.SelectText(IDC_MED_MINUTES, "5");
    host.Click(IDC_MED_START);
    host.AdvanceSeconds(5 + 5 * 60 + 10);
    // The start bell after the delay, then the three strikes after the stop.
    EXPECT_EQ(host.captions, (Times{"Stop", "Start", "Start", "Start"}));
}

TEST_F(Meditation, KeepsTheSystemAwakeOnlyWhileItDelaysOrRuns) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_MED_MINUTES, "5");
    struct Step {
        const char* what;
        std::function<void()> act;
        bool awake;
        int requests;  // times the program has asked, all told
    } steps[] = {
        {"open, the reminder running", [&] { host.Click(IDC_REM_START); }, false, 0},
        {"Start: the delay", [&] { host.Click(IDC_MED_START); }, true, 1},
        {"the period", [&] { host.AdvanceSeconds(60); }, true, 1},
        {"Stop", [&] { host.Click(IDC_MED_START); }, false, 1},
        {"a second meditation", [&] { host.Click(IDC_MED_START); }, true, 2},
        {"its end, during the end bell", [&] { host.AdvanceSeconds(5 + 5 * 60 + 1); }, false, 2},
        {"the reminder and clock go on", [&] { host.AdvanceSeconds(3600); }, false, 2},
        {"a third, ended by the delay list",
         [&] {
             host.Click(IDC_MED_START);
             host.SelectText(IDC_DELAY_SECS, "10");
         },
         false, 3},
        {"a fourth, ended by closing the window",
         [&] {
             host.Click(IDC_MED_START);
             host.PressEscape();
         },
         false, 4},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(host.KeepingAwake(), step.awake) << step.what;
        EXPECT_EQ(host.AwakeRequests(), step.requests) << step.what;
    }
}

TEST_F(Meditation, AStartThatArmsNothingDoesNotKeepTheSystemAwake) {
    CTimerDlg window;
    window.m_nCustomMedMins = 1;
    host.Open(window);
    host.Select(IDC_MED_MINUTES, 13);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Click(IDC_MED_START);  // the start bell, and "Stop" with nothing armed
    EXPECT_EQ(Text(IDC_MED_START), "Stop");
    EXPECT_FALSE(host.KeepingAwake());
}

TEST_F(Meditation, ClosingTheWindowEndsItWithoutABell) {
    OpenAt(10, 7, 30);
    host.Click(IDC_MED_START);
    host.AdvanceSeconds(60);
    host.PressEscape();
    host.AdvanceSeconds(3600);
    EXPECT_EQ(BellTimes(), Times{"10:07:35.000"});
}

TEST_F(Meditation, TheEndBellHoldsTheThreadAndWhatCameMeanwhileFollows) {
    OpenAt(10, 7, 30);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.SelectText(IDC_MED_MINUTES, "5");
    host.Click(IDC_MED_START);
    // A click two seconds into the end bell is handled after it, and starts
    // a new meditation, whose start bell rings at once.
    host.ClickAt(host.NowMs() + 5 * 60000 + 2000, IDC_MED_START);
    host.AdvanceSeconds(5 * 60 + 1);
    EXPECT_EQ(BellTimes(), (Times{"10:07:30.000", "10:12:30.000", "10:12:33.000", "10:12:37.000",
                                  "10:12:37.000"}));
    EXPECT_TRUE(dlg.m_bMedRunning);
    // The ticks that fell due during the bell came once, late, after the click.
    EXPECT_EQ(Text(IDC_MED_REMAINING), "5 mins. 0 secs.");
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MEDITATION), 5u * 60000u);
}

TEST_F(Meditation, TheReadoutStaysRightAcrossMidnight) {
    OpenAt(23, 50, 0);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Click(IDC_MED_START);
    host.AdvanceTo(0, 10, 0);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "10 mins. 0 secs.");
    host.AdvanceTo(0, 20, 1);
    EXPECT_EQ(BellTimes().size(), 4u);
    EXPECT_EQ(BellTimes()[1], "00:20:00.000");
}

TEST_F(Meditation, AVeryLongCustomTimeIsHeldToTheLongestTimerNotWrapped) {
    dlg.m_nCustomMedMins = 40000;  // 2,400,000,000 ms: beyond a 32-bit signed count
    OpenAt(10, 7, 30);
    host.Select(IDC_MED_MINUTES, 13);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Click(IDC_MED_START);
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MEDITATION), 2147483000u);
    host.AdvanceSeconds(3600);
    EXPECT_TRUE(dlg.m_bMedRunning);  // neither fired at once nor wrapped
    EXPECT_EQ(Text(IDC_MED_REMAINING), CTimerDlg::FormatRemaining(2147483 - 3600));
}

}  // namespace

namespace {

TEST_F(Meditation, RandomSoundfileEndsWithTheStartBellsDrawUnlessTestSoundDrewAgain) {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"}) {
        dir.WriteFile(name, "RIFF");
    }
    OpenAt(10, 7, 30);
    host.SelectText(IDC_MED_SOUND, "Random Soundfile");
    host.SelectText(IDC_DELAY_SECS, "0");
    host.SelectText(IDC_MED_MINUTES, "5");
    bool redrawSeen = false;
    for (bool pressTestSound : {false, true, true, true, true}) {
        host.ClearLog();
        host.Click(IDC_MED_START);
        const int startDraw = dlg.m_nMedRandomSound;
        if (pressTestSound) {
            host.AdvanceSeconds(60);
            host.Click(IDC_MED_TEST_SOUND);
        }
        const int endDraw = dlg.m_nMedRandomSound;
        redrawSeen |= endDraw != startDraw;
        host.AdvanceSeconds(5 * 60 + 10);
        const auto bells = Bells();
        ASSERT_EQ(bells.size(), pressTestSound ? 5u : 4u);
        const std::string expected = dlg.m_cmbMedSound->EntryText(endDraw);
        for (std::size_t i = bells.size() - 3; i < bells.size(); ++i) {
            EXPECT_EQ(bells[i].name, expected.ends_with(".wav") ? expected : "(chime)");
        }
    }
    EXPECT_TRUE(redrawSeen);
}

}  // namespace

namespace {

using Readouts = MainWindowScenario;

// The readouts say when the timers will really fire, whatever the wall clock
// does: a time sync, the user setting the clock or the date.
TEST_F(Readouts, FollowTheTimersWhenTheWallClockIsSet) {
    struct Case {
        const char* what;
        std::int64_t stepMs;
    } cases[] = {
        {"not set", 0},
        {"a time sync one second back", -1000},
        {"ten minutes back", -10 * 60000},
        {"an hour on", 3600000},
        {"the date a day on", 86400000},
    };
    for (const Case& c : cases) {
        CTimerDlg window;
        window.m_bSyncToClock = 0;
        host.SetLocalTime(2026, 12, 11, 10, 7, 30);
        host.Open(window);
        host.SelectText(IDC_DELAY_SECS, "0");
        host.Click(IDC_MED_START);  // 30 minutes
        host.Click(IDC_REM_START);  // every 20 minutes
        host.Advance(300);
        host.StepWallClock(c.stepMs);
        host.Advance(60000);
        EXPECT_EQ(Text(IDC_MED_REMAINING), "29 mins. 0 secs.") << c.what;
        EXPECT_EQ(Text(IDC_REM_REMAINING), "19 mins. 0 secs.") << c.what;
        host.Advance(19 * 60000 + 500);  // the reminder's bell, and a tick after it
        EXPECT_EQ(Text(IDC_REM_REMAINING), "20 mins. 0 secs.") << c.what;
        host.Advance(10 * 60000 - 1000);  // the last tick before the meditation's end
        EXPECT_EQ(Text(IDC_MED_REMAINING), "0 mins. 1 secs.") << c.what;
        EXPECT_TRUE(window.m_bMedRunning) << c.what;
        host.Advance(500);
        EXPECT_EQ(Text(IDC_MED_REMAINING), "") << c.what;
        CloseAndForget();
    }
}

// A readout counts whole seconds on the timers' clock from the turn of the
// wall-clock second in which its period began: it turns together with the
// clock readout and reads what the start's time of day and the clock give,
// while a wall clock set meanwhile moves nothing.
TEST_F(Readouts, TurnWithTheClockWhereverInItsSecondTheStartFell) {
    struct Case {
        const char* what;
        bool reminder;        // synchronised, every 15 minutes; else 30 minutes after 5 s
        int startMs;          // into the second 10:07:30
        std::int64_t stepMs;  // the wall clock set a minute after the start
        int watchSecs;
    } cases[] = {
        {"meditation", false, 300, 0, 125},
        {"meditation", false, 700, 0, 125},
        {"reminder, through its first bell", true, 300, 0, 520},
        {"reminder, through its first bell", true, 700, 0, 520},
        {"meditation, clock set on", false, 300, 7 * 60000, 400},
        {"reminder, clock set back", true, 700, -4 * 60000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", started at ." + std::to_string(c.startMs));
        CTimerDlg w;
        host.SetLocalTime(2026, 12, 11, 10, 7, 30);
        host.Open(w);
        host.SelectText(IDC_REM_MINUTES, "15");
        host.Advance(c.startMs);
        host.Click(c.reminder ? IDC_REM_START : IDC_MED_START);
        const int box = c.reminder ? IDC_REM_REMAINING : IDC_MED_REMAINING;
        // What the start's time of day gives against the clock as it would
        // read had nobody set it.
        std::int64_t stepped = 0;
        auto formula = [&] {
            const int now = CTimerDlg::SecondsOfDay() - static_cast<int>(stepped / 1000);
            if (c.reminder) {
                return w.m_bRemRunning ? w.m_nRemStartSecs + 60 * w.m_nRemMinutes - now
                                       : w.m_nRemSyncSecs + w.m_nRemStartSecs - now;
            }
            return w.m_bMedDelaying
                       ? w.m_nMedStartSecs + w.m_nDelaySecs + 60 * w.m_nMedMinutes - now
                       : w.m_nMedStartSecs + 60 * w.m_nMedMinutes - now;
        };
        host.Advance(500 - c.startMs % 500);  // the first tick after the click
        for (int tick = 0; tick < 2 * c.watchSecs; ++tick) {
            ASSERT_TRUE(c.reminder ? w.m_bRemSyncing : w.m_bMedDelaying || w.m_bMedRunning);
            if (Text(box) != CTimerDlg::FormatRemaining(formula())) {
                ADD_FAILURE() << "at " << sim::SimHost::TimeOfDay(host.NowMs() + stepped)
                              << " it reads " << Text(box) << ", not "
                              << CTimerDlg::FormatRemaining(formula());
                break;
            }
            if (tick == 120) {
                host.StepWallClock(c.stepMs);
                stepped = c.stepMs;
            }
            host.Advance(500);
        }
        CloseAndForget();
    }
}

// The window timers count the time the machine sleeps: what fell due meanwhile
// comes once, on waking, and the readouts carry on from there.
TEST_F(Readouts, ABellDueDuringASuspendRingsOnWakingAndTheReadoutsFollow) {
    dlg.m_bSyncToClock = 0;
    OpenAt(10, 0, 0);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.SelectText(IDC_MED_MINUTES, "30");
    host.SelectText(IDC_REM_MINUTES, "60");
    host.Click(IDC_MED_START);
    host.Click(IDC_REM_START);
    host.AdvanceTo(10, 25, 0);
    host.Suspend(10 * 60000);  // asleep from 10:25 to 10:35; the end bell holds 7 s
    host.Advance(1000);
    EXPECT_EQ(BellTimes(), (Times{"10:00:00.000", "10:35:00.000", "10:35:03.000", "10:35:07.000"}));
    EXPECT_EQ(Text(IDC_MED_REMAINING), "");
    EXPECT_EQ(Text(IDC_REM_REMAINING), "24 mins. 52 secs.");
    EXPECT_EQ(Text(IDC_CLOCK), "10:35:08 A.M.");
}

}  // namespace
