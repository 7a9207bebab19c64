// The clock tick: its readout, the clock bells and the daily alarm bells.
#include <algorithm>
#include <functional>
#include <map>

#include "main_window_fixture.h"
#include "platform/runtime.h"

namespace {

using Clock = MainWindowScenario;
using Times = std::vector<std::string>;

TEST_F(Clock, TheReadoutShowsTwelveHourTime) {
    struct Case {
        int h, m, s;
        const char* text;
    } cases[] = {
        {0, 5, 9, "12:05:09 A.M."},  {9, 10, 5, "9:10:05 A.M."},   {11, 59, 59, "11:59:59 A.M."},
        {12, 0, 0, "12:00:00 P.M."}, {13, 45, 30, "1:45:30 P.M."}, {23, 9, 10, "11:09:10 P.M."},
    };
    OpenAt(0, 0, 0);
    for (const Case& c : cases) {
        host.AdvanceTo(c.h, c.m, c.s);
        host.Advance(500);
        EXPECT_EQ(Text(IDC_CLOCK), c.text);
    }
}

TEST_F(Clock, ClockBellsStrikeOnceAtTheQuartersHalfAndHour) {
    dir.WriteFile("hour.wav", "RIFF");
    dir.WriteFile("half.wav", "RIFF");
    dir.WriteFile("quarter.wav", "RIFF");
    dlg.m_strHourlySound = "hour.wav";
    dlg.m_strHalfHourSound = "half.wav";
    dlg.m_strQuarterSound = "quarter.wav";
    OpenAt(10, 7, 30);
    host.Click(IDC_CLOCK_BELLS);
    host.AdvanceTo(10, 15, 0);
    host.Advance(600);
    EXPECT_TRUE(g_bClockBellPlayed);
    host.AdvanceTo(10, 16, 0);
    host.Advance(100);
    EXPECT_FALSE(g_bClockBellPlayed);
    host.AdvanceTo(0, 0, 1);  // past midnight
    std::vector<Bell> expected;
    for (int minute = 10 * 60 + 15; minute <= 24 * 60; minute += 15) {
        const int m = minute % 60;
        expected.push_back(
            {platform::Format("%02d:%02d:00.000", minute / 60 % 24, m), m == 0    ? "hour.wav"
                                                                        : m == 30 ? "half.wav"
                                                                                  : "quarter.wav"});
    }
    EXPECT_EQ(Bells(), expected);
    host.Click(IDC_CLOCK_BELLS);
    host.AdvanceTo(0, 15, 1);
    EXPECT_EQ(Bells().size(), expected.size());  // off: no more
}

TEST_F(Clock, UnseenTheTickServesOnlyTheBellsAndShownAgainTheReadoutsAreRightAtOnce) {
    dir.WriteFile("quarter.wav", "RIFF");
    dlg.m_strQuarterSound = "quarter.wav";
    OpenAt(10, 7, 30);
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_MED_START);  // 30 minutes after a 5-second delay
    host.Advance(1000);
    const std::string clock = Text(IDC_CLOCK), remaining = Text(IDC_MED_REMAINING);
    ASSERT_EQ(clock, "10:07:31 A.M.");

    dlg.SetSeen(false);                                           // minimised, or wholly covered
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_CLOCK_TICK), 449000u);  // asleep until 10:15:00
    host.AdvanceTo(10, 15, 0);
    host.Advance(100);
    EXPECT_EQ(Bells(),
              (std::vector<Bell>{{"10:07:35.000", "(chime)"}, {"10:15:00.000", "quarter.wav"}}));
    EXPECT_EQ(Text(IDC_CLOCK), clock);  // no readout is written while no one sees it
    EXPECT_EQ(Text(IDC_MED_REMAINING), remaining);

    dlg.SetSeen(true);
    EXPECT_EQ(Text(IDC_CLOCK), "10:15:00 A.M.");
    EXPECT_EQ(Text(IDC_MED_REMAINING), "22 mins. 35 secs.");  // 10:37:35 less 10:15:00
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_CLOCK_TICK), kClockTickMs);
    host.Advance(1000);
    EXPECT_EQ(Text(IDC_CLOCK), "10:15:01 A.M.");
}

// However late the tick before it runs (the program held up, the wall clock
// set back, the end bell's hold ending just before the second), the quarter
// bell rings on its second, seen or not.
TEST_F(Clock, NoLateTickLosesAClockBellSeenOrUnseen) {
    dir.WriteFile("quarter.wav", "RIFF");
    dlg.m_strQuarterSound = "quarter.wav";
    dlg.m_bClockBells = 1;
    const struct Case {
        const char* what;
        int h, m, s;  // the window opens
        std::function<void(sim::SimHost&)> then;
    } cases[] = {
        {"held up from 58.9 to 59.8", 10, 14, 50,
         [](sim::SimHost& host) {
             host.AdvanceTo(10, 14, 58);
             host.Advance(900);
             host.Suspend(900);
         }},
        {"the clock set back so the tick reads 59.8", 10, 14, 50,
         [](sim::SimHost& host) {
             host.AdvanceTo(10, 14, 59);
             host.Advance(600);
             host.StepWallClock(-200);
         }},
        {"the end bell's hold ending at 59.87", 9, 44, 47,
         [](sim::SimHost& host) {
             host.Advance(870);
             host.Click(IDC_MED_START);  // rings 5 s and 30 minutes on, and holds 7 s
         }},
    };
    for (const Case& c : cases) {
        for (const bool seen : {true, false}) {
            g_bClockBellPlayed = 0;
            host.ClearLog();
            OpenAt(c.h, c.m, c.s);
            dlg.SetSeen(seen);
            c.then(host);
            host.AdvanceTo(10, 15, 1);
            const auto bells = Bells();
            EXPECT_NE(std::find(bells.begin(), bells.end(), Bell{"10:15:00.000", "quarter.wav"}),
                      bells.end())
                << c.what << (seen ? ", seen" : ", unseen");
            CloseAndForget();
        }
    }
}

// Minimised, restored or covered during the end bell, the window's news waits
// for the bell's handler to return, as every other event does; the tick that
// came due meanwhile comes once, and then the change.
TEST_F(Clock, TheWindowMinimisedOrCoveredDuringTheEndBellIsHeardOnlyAfterIt) {
    OpenAt(9, 44, 50);
    host.Click(IDC_MED_START);  // the end bell at 10:14:55, held until 10:15:02
    host.AdvanceTo(10, 14, 54);
    const std::int64_t bell = host.NowMs() + 1000;
    std::vector<std::string> midBell;
    auto look = [&](platform::Dialog&) {
        midBell.push_back(Text(IDC_CLOCK) + " " +
                          std::to_string(*host.TimerPeriod(dlg, TIMER_CLOCK_TICK)));
    };
    host.WindowAt(bell + 1500, [&](platform::Dialog& d) {
        d.SetSeen(false);
        look(d);
    });
    host.WindowAt(bell + 3500, [&](platform::Dialog& d) {
        d.SetSeen(true);
        look(d);
    });
    host.WindowAt(bell + 5500, [&](platform::Dialog& d) {
        d.SetSeen(false);
        look(d);
    });
    host.Advance(1000 + 6999);
    ASSERT_EQ(midBell.size(), 3u);
    EXPECT_EQ(midBell[0].substr(midBell[0].size() - 4), " 500");  // as it was seen
    EXPECT_EQ(midBell, std::vector<std::string>(3, midBell[0]));
    // Once the handler has returned: the tick due meanwhile, for a window
    // still seen, and then the window's news.
    EXPECT_EQ(Text(IDC_CLOCK), "10:15:02 A.M.");
    EXPECT_FALSE(dlg.Seen());
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_CLOCK_TICK), std::nullopt);  // no bell to wake for
}

TEST_F(Clock, UnseenTheTickWakesOnlyForTheBellsAndAtOnceWhenTheClockIsSet) {
    dlg.m_bClockBells = 1;
    dlg.m_bDailyAlarms = 1;
    dlg.m_alarmTimes = {10 * 60 + 37};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {"alarm.wav"};
    dir.WriteFile("alarm.wav", "RIFF");
    OpenAt(10, 7, 30);
    dlg.SetSeen(false);
    const int before = host.Deliveries(TIMER_CLOCK_TICK);
    host.AdvanceTo(12, 7, 30);
    // Each quarter hour and the alarm's minute, the sound's lead before each,
    // and the minute after each, when the reminder is let go: 27 wakes in
    // two hours, each bell on its second.
    EXPECT_EQ(host.Deliveries(TIMER_CLOCK_TICK) - before, 27);
    EXPECT_EQ(BellTimes(),
              (Times{"10:15:00.000", "10:30:00.000", "10:37:00.000", "10:45:00.000", "11:00:00.000",
                     "11:15:00.000", "11:30:00.000", "11:45:00.000", "12:00:00.000"}));
    // The wall clock set on to a second before the quarter hour: woken at
    // once, the tick sleeps just that second.
    host.StepWallClock((7 * 60 + 29) * 1000);
    host.Advance(1000);
    EXPECT_EQ(BellTimes().back(), "12:15:00.000");
    // Nothing to ring: no wake at all.
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    const int quiet = host.Deliveries(TIMER_CLOCK_TICK);
    host.AdvanceTo(14, 0, 0);
    EXPECT_LE(host.Deliveries(TIMER_CLOCK_TICK) - quiet, 1);  // the minute after the last bell
}

// The sound is readied a few seconds before each clock or alarm bell, seen
// or not, never at start; a running meditation or reminder holds it ready.
TEST_F(Clock, TheSoundIsReadiedJustBeforeEachBellAndHeldWhileATimerRuns) {
    dlg.m_bClockBells = 1;
    dlg.m_bDailyAlarms = 1;
    dlg.m_alarmTimes = {10 * 60 + 37, 10 * 60 + 52};
    dlg.m_alarmDays = {0, 2};  // every day; Mondays only (this is a Friday)
    dlg.m_alarmSounds = {"", ""};
    OpenAt(10, 7, 30);
    host.Advance(5000);
    EXPECT_TRUE(host.SoundReadies().empty());
    host.AdvanceTo(10, 38, 0);
    dlg.SetSeen(false);
    host.AdvanceTo(11, 0, 1);
    std::vector<std::string> readied;
    for (std::int64_t at : host.SoundReadies()) {
        readied.push_back(sim::SimHost::TimeOfDay(at));
    }
    EXPECT_EQ(readied, (Times{"10:14:57.000", "10:29:57.000", "10:36:57.000", "10:44:57.000",
                              "10:59:57.000"}));
    EXPECT_EQ(BellTimes(), (Times{"10:15:00.000", "10:30:00.000", "10:37:00.000", "10:45:00.000",
                                  "11:00:00.000"}));
    dlg.SetSeen(true);

    EXPECT_FALSE(host.HoldingSound());
    host.Click(IDC_MED_START);
    EXPECT_TRUE(host.HoldingSound());
    host.Click(IDC_REM_START);
    host.Click(IDC_MED_START);
    EXPECT_TRUE(host.HoldingSound());  // the reminder still runs
    host.Click(IDC_REM_START);
    EXPECT_FALSE(host.HoldingSound());
    // Unseen, a meditation holds the sound through 11:30, then ends by itself
    // at 11:35: the sleeping tick wakes ahead of 11:45 again.
    host.AdvanceTo(11, 5, 0);
    host.Select(IDC_DELAY_SECS, 0);
    host.Click(IDC_MED_START);
    EXPECT_TRUE(host.HoldingSound());
    dlg.SetSeen(false);
    host.AdvanceTo(11, 40, 0);
    EXPECT_EQ(host.Sounds().back().sound.bell, "Meditation end bell");
    EXPECT_FALSE(host.HoldingSound());
    host.AdvanceTo(11, 45, 1);
    EXPECT_EQ(sim::SimHost::TimeOfDay(host.SoundReadies().back()), "11:44:57.000");
    EXPECT_EQ(host.SoundReadies().size(), readied.size() + 1);  // none for 11:30: held

    // The clock set back before a minute readied for, and into the lead of the next.
    const std::size_t before = host.SoundReadies().size();
    host.StepWallClock(-10 * 1000);  // to 11:44:51
    host.AdvanceTo(11, 45, 1);
    EXPECT_EQ(host.SoundReadies().size(), before + 1);
    EXPECT_EQ(sim::SimHost::TimeOfDay(host.SoundReadies().back()), "11:44:57.000");
    host.AdvanceTo(11, 47, 0);
    host.StepWallClock((12 * 60 + 58) * 1000 + 500);  // to 11:59:58.500
    EXPECT_EQ(sim::SimHost::TimeOfDay(host.SoundReadies().back()), "11:59:58.500");
    host.AdvanceTo(12, 0, 1);
    EXPECT_EQ(BellTimes().back(), "12:00:00.000");
}

TEST_F(Clock, EveryBellTellsTheDesktopsMixerWhichBellRings) {
    dlg.m_alarmTimes = {631};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {""};
    OpenAt(10, 14, 50);
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    host.Click(IDC_MED_TEST_SOUND);
    host.Click(IDC_REM_TEST_SOUND);
    host.AdvanceTo(10, 15, 1);
    host.AdvanceTo(10, 30, 1);
    host.AdvanceTo(10, 31, 1);
    host.AdvanceTo(11, 0, 1);
    host.Select(IDC_DELAY_SECS, 0);
    host.Click(IDC_MED_START);
    host.Click(IDC_MED_START);  // stopped at once: the end bell is rung by hand
    dlg.PlayEndBell();
    std::vector<std::string> bells;
    for (const auto& sound : host.Sounds()) {
        bells.push_back(sound.sound.bell);
    }
    EXPECT_EQ(bells,
              (std::vector<std::string>{
                  "Meditation start bell", "Reminder bell", "Quarter-hour bell", "Half-hour bell",
                  "Daily alarm bell", "Quarter-hour bell", "Hourly bell", "Meditation start bell",
                  "Meditation end bell", "Meditation end bell", "Meditation end bell"}));
}

TEST_F(Clock, ClockBellNamedRandomSoundfileRingsTheChime) {
    // With files to pick from, a random pick would mostly ring a file.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"}) {
        dir.WriteFile(name, "RIFF");
    }
    dlg.m_strQuarterSound = dlg.m_strHalfHourSound = dlg.m_strHourlySound = "Random Soundfile";
    OpenAt(10, 14, 59);
    host.Click(IDC_CLOCK_BELLS);
    host.AdvanceTo(11, 0, 1);
    EXPECT_EQ(Bells(), (std::vector<Bell>{{"10:15:00.000", "(chime)"},
                                          {"10:30:00.000", "(chime)"},
                                          {"10:45:00.000", "(chime)"},
                                          {"11:00:00.000", "(chime)"}}));
}

TEST_F(Clock, AnAlarmInTheSameTickCutsTheHourlyBell) {
    dir.WriteFile("wake.wav", "RIFF");
    dlg.m_alarmTimes = {420};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {"wake.wav"};
    OpenAt(6, 59, 59);
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    host.AdvanceSeconds(61);
    // Both in the same tick, the alarm last: it is the one that is heard.
    EXPECT_EQ(Bells(),
              (std::vector<Bell>{{"07:00:00.000", "(chime)"}, {"07:00:00.000", "wake.wav"}}));
}

TEST_F(Clock, DailyAlarmsRingOnTheirDaysOnceAndOnlyTheFirstOfAMinute) {
    dir.WriteFile("a.wav", "RIFF");
    dir.WriteFile("b.wav", "RIFF");
    // Entry text Daily 12:00 A.M., two entries for 6:30, the day classes, a
    // code above 9, and a minute the clock never reaches.
    dlg.m_alarmTimes = {0, 390, 390, 480, 481, 482, 483, 484, 1440};
    dlg.m_alarmDays = {0, 0, 0, 8, 9, 1, 7, 12, 0};
    dlg.m_alarmSounds = {"a.wav", "a.wav", "b.wav", "a.wav", "a.wav",
                         "a.wav", "a.wav", "a.wav", "a.wav"};
    dlg.m_bDailyAlarms = 1;
    OpenAt(23, 59, 0);  // Friday 2026-12-11
    // Friday night to Monday morning, through three midnights.
    host.AdvanceSeconds(2 * 86400 + 10 * 3600);
    Times expected;
    for (const char* day : {"Sat", "Sun", "Mon"}) {
        expected.push_back(std::string(day) + " 00:00");
        expected.push_back(std::string(day) + " 06:30");
        if (std::string(day) == "Mon") {
            expected.push_back("Mon 08:00");  // WeekDays
        } else {
            expected.push_back(std::string(day) + " 08:01");  // WeekEnds
        }
        if (std::string(day) == "Sun") {
            expected.push_back("Sun 08:02");  // Sun
        }
        if (std::string(day) == "Sat") {
            expected.push_back("Sat 08:03");  // Sat
        }
        expected.push_back(std::string(day) + " 08:04");  // code 12: every day
    }
    Times heard;
    const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (const auto& e : host.Sounds()) {
        const auto local = host.ToLocal(e.atMs / 1000);
        heard.push_back(std::string(names[local.weekday]) + " " +
                        sim::SimHost::TimeOfDay(e.atMs).substr(0, 5));
        EXPECT_EQ(e.sound.fileName, "a.wav");  // never the second 6:30 entry
        EXPECT_EQ(sim::SimHost::TimeOfDay(e.atMs).substr(5), ":00.000");
    }
    EXPECT_EQ(heard, expected);
}

TEST_F(Clock, EachDayCodeRingsOnItsDaysOnly) {
    // Day code c rings at 8:0c; 10 stands for every code above 9.
    const std::vector<std::vector<int>> expected = {
        {0, 1, 9, 10},  // Sunday
        {0, 2, 8, 10},  // Monday
        {0, 3, 8, 10},  // Tuesday
        {0, 4, 8, 10},  // Wednesday
        {0, 5, 8, 10},  // Thursday
        {0, 6, 8, 10},  // Friday
        {0, 7, 9, 10},  // Saturday
    };
    auto heardOn = [&](int weekday, bool alarmsOn) {
        CTimerDlg window;
        for (std::uint16_t code = 0; code <= 10; ++code) {
            window.m_alarmTimes.push_back(480 + code);
            window.m_alarmDays.push_back(code);
            window.m_alarmSounds.push_back("");
        }
        host.SetLocalTime(2026, 12, 13 + weekday, 7, 59, 59);  // the 13th is a Sunday
        host.Open(window);
        if (alarmsOn) {
            host.Click(IDC_DAILY_ALARMS);
        }
        host.AdvanceSeconds(12 * 60);
        std::vector<int> codes;
        for (const auto& e : host.Sounds()) {
            codes.push_back(host.ToLocal(e.atMs / 1000).minute);
        }
        CloseAndForget();
        host.ClearLog();
        return codes;
    };
    for (int weekday = 0; weekday < 7; ++weekday) {
        EXPECT_EQ(heardOn(weekday, true), expected[weekday]) << "weekday " << weekday;
    }
    EXPECT_TRUE(heardOn(1, false).empty());  // the box unticked: none at all
}

TEST_F(Clock, ABlockedThreadMissesTheClockBellOfThatSecondAndDelaysTheAlarmOfThatMinute) {
    dir.WriteFile("wake.wav", "RIFF");
    dlg.m_nCustomMedMins = 2;
    dlg.m_alarmTimes = {615};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {"wake.wav"};
    OpenAt(10, 12, 55);
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Select(IDC_MED_MINUTES, 13);
    host.Click(IDC_MED_START);  // ends at 10:14:55; the end bell holds until 10:15:02
    host.AdvanceTo(10, 16, 30);
    EXPECT_EQ(Bells(), (std::vector<Bell>{{"10:12:55.000", "(chime)"},
                                          {"10:14:55.000", "(chime)"},
                                          {"10:14:58.000", "(chime)"},
                                          {"10:15:02.000", "(chime)"},
                                          {"10:15:02.000", "wake.wav"}}));
}

TEST_F(Clock, AReminderEndingAfterTheQuarterBellInItsMinuteIsSilent) {
    struct Case {
        int startMinute, startSecond;
        const char* ends;
        bool rings;
    } cases[] = {{10, 20, "10:15:20.000", false}, {11, 5, "10:16:05.000", true}};
    for (const Case& c : cases) {
        CTimerDlg window;
        window.m_bSyncToClock = 0;
        host.SetLocalTime(2026, 12, 11, 10, c.startMinute, c.startSecond);
        host.Open(window);
        host.Click(IDC_CLOCK_BELLS);
        host.SelectText(IDC_REM_MINUTES, "5");
        host.Click(IDC_REM_START);
        host.AdvanceTo(10, 17, 0);
        Times expected{"10:15:00.000"};  // the quarter bell
        if (c.rings) {
            expected.push_back(c.ends);
        }
        EXPECT_EQ(BellTimes(), expected) << c.ends;
        CloseAndForget();
        host.ClearLog();
    }
}

TEST_F(Clock, SwitchingTheBellsOffReleasesTheReminderInTheNextMinute) {
    dlg.m_alarmTimes = {615};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {""};
    OpenAt(10, 14, 50);
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    host.AdvanceTo(10, 15, 5);
    EXPECT_TRUE(g_bClockBellPlayed);
    EXPECT_EQ(g_nLastAlarmMinute, 615);
    host.Click(IDC_CLOCK_BELLS);  // both off within the bell's minute
    host.Click(IDC_DAILY_ALARMS);
    host.AdvanceTo(10, 16, 1);
    EXPECT_FALSE(g_bClockBellPlayed);
    EXPECT_EQ(g_nLastAlarmMinute, kNoAlarmMinute);
}

TEST_F(Clock, UnknownTimerIdsDoNothing) {
    OpenAt(10, 15, 0);
    host.Click(IDC_CLOCK_BELLS);  // a tick now would strike the quarter bell
    dlg.OnTimer(99);
    dlg.OnTimer(0);
    EXPECT_TRUE(host.Sounds().empty());
    EXPECT_EQ(Text(IDC_CLOCK), "");  // no tick has run yet
    EXPECT_EQ(Text(IDC_MED_START), "Start");
}

}  // namespace

namespace {

TEST_F(Clock, AWeekOfClockBellsAndAlarmsRingsEachBellOnceOnTime) {
    dir.WriteFile("weekday.wav", "RIFF");
    dir.WriteFile("weekend.wav", "RIFF");
    dir.WriteFile("sunday.wav", "RIFF");
    dlg.m_alarmTimes = {6 * 60 + 30, 8 * 60 + 10, 21 * 60 + 5};
    dlg.m_alarmDays = {8, 9, 1};
    dlg.m_alarmSounds = {"weekday.wav", "weekend.wav", "sunday.wav"};
    OpenAt(0, 0, 1);  // Friday
    host.Click(IDC_CLOCK_BELLS);
    host.Click(IDC_DAILY_ALARMS);
    host.AdvanceSeconds(7 * 86400);
    int clockBells = 0;
    std::map<std::string, std::vector<int>> alarms;  // sound -> weekdays it rang on
    for (const auto& e : host.Sounds()) {
        const std::string time = sim::SimHost::TimeOfDay(e.atMs);
        const auto local = host.ToLocal(e.atMs / 1000);
        ASSERT_EQ(time.substr(5), ":00.000") << time;  // the first tick of its minute
        if (e.sound.source == platform::SoundRequest::Source::File) {
            alarms[e.sound.fileName].push_back(local.weekday);
        } else {
            ASSERT_EQ(local.minute % 15, 0) << time;
            ++clockBells;
        }
    }
    EXPECT_EQ(clockBells, 7 * 24 * 4);  // every quarter of the week, each once
    EXPECT_EQ(alarms["weekday.wav"], (std::vector<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(alarms["weekend.wav"], (std::vector<int>{6, 0}));
    EXPECT_EQ(alarms["sunday.wav"], (std::vector<int>{0}));
}

}  // namespace

namespace {

// The clock tick keeps to the wall clock's half seconds, wherever in a second
// the window opened, through a step of the wall clock and through the end
// bell's seven seconds, so bells and the readout come on the second.
TEST_F(Clock, TheTickKeepsToTheWallClocksHalfSeconds) {
    dlg.m_nCustomMedMins = 2;
    host.SetLocalTime(2026, 12, 11, 10, 7, 30);
    host.Advance(250);  // the window opens a quarter into a second
    host.Open(dlg);
    host.Click(IDC_CLOCK_BELLS);
    host.AdvanceTo(10, 15, 1);
    host.StepWallClock(300);  // a time sync
    host.AdvanceTo(10, 29, 55);
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Select(IDC_MED_MINUTES, 13);
    host.Click(IDC_MED_START);  // ends 10:31:55; its end bell holds the thread to 10:32:02
    host.AdvanceTo(10, 45, 1);
    std::vector<std::string> clockBells;
    for (const Bell& b : Bells()) {
        if (b.time.substr(6) == "00.000") {
            clockBells.push_back(b.time);
        }
    }
    EXPECT_EQ(clockBells, (Times{"10:15:00.000", "10:30:00.000", "10:45:00.000"}));
    host.AdvanceTo(10, 45, 20);
    host.Advance(1);
    EXPECT_EQ(Text(IDC_CLOCK), "10:45:20 A.M.");
}
}  // namespace
