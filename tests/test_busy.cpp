// Bells that keep quiet while the user is busy: in a call, full screen, or
// not to be disturbed.
#include <fstream>

#include "main_window_fixture.h"
#include "platform/busy_rules.h"
#include "platform/runtime.h"
#include "settings/archive.h"

namespace {

using platform::BusyReason;

// A fixture over MainWindowScenario's host, dlg and dir. It adds two readers: the top window's
// caption, and the sound log as one "time bell-name" string per entry, in log order, so a test can
// compare a whole sequence at once.
class Busy : public MainWindowScenario {
  protected:
    std::string Caption() const { return host.Top().Caption(); }
    std::vector<std::string> BellNames() const {
        std::vector<std::string> names;
        for (const auto& e : host.Sounds()) {
            names.push_back(sim::SimHost::TimeOfDay(e.atMs) + " " + e.sound.bell);
        }
        return names;
    }
};

// The caption expected while nothing is kept quiet. Each quiet caption is this text with a reason
// suffix appended.
constexpr const char* kTitle = "Selvantora Meditation Timer";

// For each busy reason, three bells fall due in separate minutes: the 10:15 quarter bell, a
// five-minute reminder started at 10:13:30 (due at 10:18:30 because sync is off), and the alarm at
// 10:22. Each must be silenced, raise one busy question, and change the caption only for its own
// minute.
TEST_F(Busy, EachKindOfBellKeepsQuietAndTheCaptionSaysWhyForItsMinute) {
    struct Case {
        BusyReason reason;
        const char* caption;
    } cases[] = {
        {BusyReason::Call, " (bell kept quiet: in a call)"},
        {BusyReason::FullScreen, " (bell kept quiet: full screen)"},
        {BusyReason::DoNotDisturb, " (bell kept quiet: do not disturb)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each case reopens the window, so its choices are set again before OpenAt. Alarm times
        // count minutes from midnight, so 10*60+22 is 10:22.
        dlg.m_bQuietWhileBusy = 1;
        dlg.m_bClockBells = 1;
        dlg.m_bDailyAlarms = 1;
        // With sync off the reminder counts from the click, not rounded to the clock, which keeps
        // its due second away from the quarter bell.
        dlg.m_bSyncToClock = 0;
        dlg.m_alarmTimes = {10 * 60 + 22};
        dlg.m_alarmDays = {0};
        dlg.m_alarmSounds = {""};
        OpenAt(10, 13, 30);
        // BusyQuestions keeps counting across cases, so a baseline is taken here and only this
        // case's three questions are checked.
        const int questions = host.BusyQuestions();
        host.SetUserBusy(c.reason);
        host.Select(IDC_REM_MINUTES, 0);  // five minutes: due at 10:18:30
        host.Click(IDC_REM_START);
        const std::string quiet = kTitle + std::string(c.caption);
        // The quarter bell, the reminder and the alarm, each in a minute of its own.
        for (const int minute : {15, 18, 22}) {
            SCOPED_TRACE(minute);
            // Each minute is checked at three points: the second before it, with a plain caption;
            // its 59th second, with the reason shown; and just after it, plain again.
            host.AdvanceTo(10, minute - 1, 59);
            EXPECT_EQ(Caption(), kTitle);
            host.AdvanceTo(10, minute, 59);
            EXPECT_EQ(Caption(), quiet);
            host.AdvanceTo(10, minute + 1, 0);
            // The extra 600 ms lets a tick past the minute boundary run before the caption is
            // read.
            host.Advance(600);
            EXPECT_EQ(Caption(), kTitle);
        }
        // No sound at all, yet three questions below: one per bell, each asked as it fell due.
        EXPECT_TRUE(host.Sounds().empty());
        EXPECT_EQ(host.BusyQuestions() - questions, 3);
        // A second click stops the running reminder before the window closes, so nothing carries
        // into the next case.
        host.Click(IDC_REM_START);
        CloseAndForget();
    }
}

// Busy in a call from 10:14:58: the meditation start bell and both test sounds still ring, but the
// 10:15 quarter bell is dropped and not rung after the user is free. Busy again from 10:29:59, the
// 10:30 bell is dropped too, while the end bell at 10:24:58 rang in the free spell.
TEST_F(Busy, AKeptQuietBellIsDroppedNotQueuedAndTheMeditationAndTestsStillRing) {
    dlg.m_bQuietWhileBusy = 1;
    dlg.m_bClockBells = 1;
    OpenAt(10, 14, 58);
    host.SetUserBusy(BusyReason::Call);
    // Delay index 0 and ten minutes: the start bell rings on the click at 10:14:58 and the end
    // bell at 10:24:58, as the expected log shows.
    host.Select(IDC_DELAY_SECS, 0);
    host.Select(IDC_MED_MINUTES, 1);  // ten minutes
    host.Click(IDC_MED_START);
    host.AdvanceTo(10, 15, 0);
    host.Advance(600);
    host.Click(IDC_MED_TEST_SOUND);
    host.Click(IDC_REM_TEST_SOUND);
    // Free again within the quarter bell's minute: it does not ring late.
    host.SetUserBusy(BusyReason::None);
    // Busy again one second before the half-hour bell, so that bell is asked about and dropped;
    // 10:35 is past its minute, showing it is not queued.
    host.AdvanceTo(10, 29, 59);
    host.SetUserBusy(BusyReason::FullScreen);
    host.AdvanceTo(10, 35, 0);
    // The end bell fell due at 10:24:58; the half-hour bell was dropped.
    EXPECT_EQ(BellNames(), (std::vector<std::string>{
                               "10:14:58.000 Meditation start bell",
                               "10:15:00.600 Meditation start bell",
                               "10:15:00.600 Reminder bell",
                               "10:24:58.000 Meditation end bell",
                               "10:25:01.000 Meditation end bell",
                               "10:25:05.000 Meditation end bell",
                           }));
    // Free once more, the next due bell, 10:45's quarter bell, rings, so only bells falling in a
    // busy minute are lost.
    host.SetUserBusy(BusyReason::None);
    host.AdvanceTo(10, 45, 1);
    EXPECT_EQ(host.Sounds().back().sound.bell, "Quarter-hour bell");
}

// With the choice off, the busy state is not even queried; 10:07:30 to 11:07:30 covers four
// quarter bells. Turned on, the next hour's four bells raise exactly four questions and all are
// silenced. With clock bells off, no further question is asked.
TEST_F(Busy, TheDesktopIsAskedOnlyAsABellFallsDueAndNeverWithTheChoiceOff) {
    dlg.m_bClockBells = 1;
    OpenAt(10, 7, 30);
    host.SetUserBusy(BusyReason::DoNotDisturb);
    host.AdvanceTo(11, 7, 30);  // choice off: four bells, no question
    EXPECT_EQ(host.Sounds().size(), 4u);
    EXPECT_EQ(host.BusyQuestions(), 0);
    EXPECT_EQ(Caption(), kTitle);
    dlg.m_bQuietWhileBusy = 1;
    host.AdvanceTo(12, 7, 30);  // on: one question for each bell, no more
    EXPECT_EQ(host.Sounds().size(), 4u);
    EXPECT_EQ(host.BusyQuestions(), 4);
    host.Click(IDC_CLOCK_BELLS);  // off: nothing is due, nothing is asked
    host.AdvanceTo(13, 7, 30);
    EXPECT_EQ(host.BusyQuestions(), 4);
}

// The same seeded random reminder is run twice, once free throughout and once busy for its first
// 31 minutes. From 10:38:30 on, both runs must hear identical bells, so silenced bells still take
// their random draws and arm the next period.
TEST_F(Busy, AQuietRandomReminderStillDrawsItsSoundAndArmsItsNextPeriod) {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"}) {
        // Six files give the random sound pick several choices, so a skipped draw would change
        // which file rings later.
        dir.WriteFile(name, "RIFF");
    }
    // The same random reminder twice, from one seed: once heard throughout,
    // once kept quiet at its start and first bell. From the second bell on
    // both ring the same sounds at the same moments.
    std::vector<std::vector<Bell>> runs;
    for (const bool busyAtFirst : {false, true}) {
        // A fresh window per run at the same local time, so only the busy state differs between
        // runs.
        CTimerDlg window;
        window.m_bQuietWhileBusy = 1;
        host.SetLocalTime(2026, 12, 11, 10, 7, 30);
        host.Open(window);
        host.SelectText(IDC_REM_MINUTES, "Random");
        host.SelectText(IDC_REM_SOUND, "Random Soundfile");
        host.SetUserBusy(busyAtFirst ? BusyReason::Call : BusyReason::None);
        // Seeding just before the start click gives both runs the same random sequence from that
        // point.
        platform::srand(4242);
        // Emptying the log makes Bells() below see only this run.
        host.ClearLog();
        host.Click(IDC_REM_START);
        host.Advance(31 * 60 * 1000);  // past the first bell, at 30 minutes and 1 s at most
        host.SetUserBusy(BusyReason::None);
        host.Advance(2 * 3600 * 1000);
        std::vector<Bell> bells;
        for (const Bell& bell : Bells()) {
            // Times compare as zero-padded text, so string order is time order. 10:38:30 is
            // 10:07:30 plus the 31 busy minutes.
            if (bell.time >= "10:38:30") {  // once no longer busy
                bells.push_back(bell);
            }
        }
        // In the free run, at least two bells came before 10:38:30. In the busy run none did,
        // which shows they were kept quiet.
        if (!busyAtFirst) {
            EXPECT_GE(Bells().size() - bells.size(), 2u);  // heard here, quiet in the other
        } else {
            EXPECT_EQ(Bells().size(), bells.size());
        }
        runs.push_back(bells);
        CloseAndForget();
    }
    // At least three shared bells, so the equality below compares a real sequence and not two
    // near-empty ones.
    EXPECT_GE(runs[1].size(), 3u);
    EXPECT_EQ(runs[0], runs[1]);
}

// The reminder rounded to 10:15:00, the quarter bell and the 615-minute (10:15) alarm share one
// second. One question covers all three, and the caption shows the full-screen reason.
TEST_F(Busy, BellsDueInOneSecondAskOnce) {
    dlg.m_bQuietWhileBusy = 1;
    dlg.m_bClockBells = 1;
    dlg.m_bDailyAlarms = 1;
    dlg.m_alarmTimes = {10 * 60 + 15};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {""};
    OpenAt(10, 14, 30);
    host.Select(IDC_REM_MINUTES, 0);  // five minutes, on the clock: 10:15:00
    host.Click(IDC_REM_START);
    host.SetUserBusy(BusyReason::FullScreen);
    host.AdvanceTo(10, 15, 30);
    // The reminder, the quarter bell and the alarm: one question, no bell.
    EXPECT_EQ(host.BusyQuestions(), 1);
    EXPECT_TRUE(host.Sounds().empty());
    EXPECT_EQ(Caption(), kTitle + std::string(" (bell kept quiet: full screen)"));
}

// The quiet caption is set within the 10:15 minute. Stepping the wall clock back an hour leaves
// that minute, so the tick 600 ms later must clear it.
TEST_F(Busy, TheCaptionClearsWhenTheWallClockIsSetBackOutOfTheMinute) {
    dlg.m_bQuietWhileBusy = 1;
    dlg.m_bClockBells = 1;
    OpenAt(10, 14, 50);
    host.SetUserBusy(BusyReason::Call);
    host.AdvanceTo(10, 15, 10);
    ASSERT_NE(Caption(), kTitle);
    host.StepWallClock(-3600 * 1000);
    host.Advance(600);
    EXPECT_EQ(Caption(), kTitle);
}

// The options box shows the current choice and writes it back only on OK. Escape leaves 0, OK sets
// 1, and a third pass starting ticked unticks it to 0.
TEST_F(Busy, TheOptionsBoxSetsTheChoiceOnOkOnly) {
    OpenAt(10, 7, 30);
    for (const bool ok : {false, true}) {
        // The handler is registered before the click that opens the box, and it checks the box's
        // starting tick.
        host.ExpectDialog([ok](sim::SimHost& h, platform::Dialog& d) {
            EXPECT_EQ(
                dynamic_cast<const platform::CheckBoxModel&>(*d.FindControl(IDC_QUIET_WHILE_BUSY))
                    .Check(),
                0);
            h.Click(IDC_QUIET_WHILE_BUSY);
            ok ? h.Click(platform::kIdOk) : h.PressEscape();
        });
        host.Click(IDC_OPTIONS);
        EXPECT_EQ(dlg.m_bQuietWhileBusy, ok ? 1 : 0);
    }
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        EXPECT_EQ(dynamic_cast<const platform::CheckBoxModel&>(*d.FindControl(IDC_QUIET_WHILE_BUSY))
                      .Check(),
                  1);
        h.Click(IDC_QUIET_WHILE_BUSY);
        h.Click(platform::kIdOk);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_EQ(dlg.m_bQuietWhileBusy, 0);
}

// The file: version 3 and 20 fields while the choice is off, byte for byte as
// before; version 4 with a 21st field while it is on.
class BusyFile : public Busy {
  protected:
    // Reads the whole settings file as raw bytes, in binary mode so no newline translation alters
    // the comparison.
    std::string Saved() const {
        std::ifstream in(dir.Path() / kSettingsFileName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // A window with default choices, opened and closed, gives the reference version-3 file of 105
    // bytes.
    std::string DefaultFile() {
        OpenAt(10, 7, 30);
        CloseAndKeep();
        return Saved();
    }
    // Escape closes the main window; the tests then read the settings file it leaves behind.
    void CloseAndKeep() { host.PressEscape(); }
};

// The first two bytes hold the version, 3 by default. With the choice on, the file becomes 109
// bytes: version 4, the same 103 body bytes, then a four-byte 1.
TEST_F(BusyFile, OnItIsVersionFourWithOneMoreFieldAndOffByteForByteVersionThree) {
    const std::string version3 = DefaultFile();
    ASSERT_EQ(version3.size(), 105u);
    ASSERT_EQ(version3.substr(0, 2), std::string("\x03\x00", 2));

    CTimerDlg on;
    on.m_bQuietWhileBusy = 1;
    // Removed, so the window opens on defaults with only the busy choice changed.
    std::filesystem::remove(dir.Path() / kSettingsFileName);
    host.Open(on);
    CloseAndKeep();
    const std::string version4 = Saved();
    EXPECT_EQ(version4.size(), 109u);
    EXPECT_EQ(version4,
              std::string("\x04\x00", 2) + version3.substr(2) + std::string("\x01\x00\x00\x00", 4));

    // Read back on, then switched off: version 3 again, byte for byte.
    CTimerDlg again;
    host.Open(again);
    EXPECT_EQ(again.m_bQuietWhileBusy, 1);
    // Switched off in memory before closing, so the write falls back to the version-3 layout.
    again.m_bQuietWhileBusy = 0;
    CloseAndKeep();
    EXPECT_EQ(Saved(), version3);
}

// Files are built from the default body under various versions and tails. The 21st field counts
// only for version 4 and above, and only with all four bytes present. Version 3 ignores trailing
// bytes. The list selections must survive every case.
TEST_F(BusyFile, EachVersionReadsTheTwentyFirstFieldOnlyWhereItBelongs) {
    const std::string version3 = DefaultFile();
    // Positions 1 and 3 in the lists, so that a lost selection shows.
    std::string body = version3.substr(2);
    // Body bytes 0 and 8 are set to 1 and 3. The Selection checks read them back as the reminder
    // and meditation list positions, so a misread header or tail would show.
    body[0] = 1;
    body[8] = 3;
    const auto file = [&](std::uint16_t version, const std::string& tail) {
        // A version byte, then a zero high byte, ahead of the body, so only versions below 256 are
        // built this way.
        return std::string{static_cast<char>(version), 0} + body + tail;
    };
    const std::string one("\x01\x00\x00\x00", 4);
    struct Case {
        const char* what;
        std::string bytes;
        int quiet;
    } cases[] = {
        {"version 3", file(3, ""), 0},
        {"version 3 with a stray field after it", file(3, one), 0},
        {"version 4 with it on", file(4, one), 1},
        {"version 4 with it off", file(4, std::string(4, '\0')), 0},
        {"version 4 without it", file(4, ""), 0},
        {"version 4 cut in its middle", file(4, one.substr(0, 2)), 0},
        {"version 4 cut after its first byte", file(4, one.substr(0, 1)), 0},
        {"version 5 with it on", file(5, one), 1},
        {"version 4 with 2, which a check box shows half ticked",
         file(4, std::string("\x02\0\0\0", 4)), 2},
        {"version 4 with -1", file(4, std::string(4, '\xff')), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.WriteFile(kSettingsFileName, c.bytes);
        CTimerDlg d;
        d.m_bQuietWhileBusy = 1;  // whatever it held before, the file decides
        host.Open(d);
        EXPECT_EQ(d.m_bQuietWhileBusy, c.quiet);
        EXPECT_EQ(d.m_cmbRemMinutes->Selection(), 1);
        EXPECT_EQ(d.m_cmbMedMinutes->Selection(), 3);
        CloseAndKeep();
        // Any nonzero read value, 2 and -1 included, saves as the 109-byte version 4. Zero saves
        // as the 105-byte version 3.
        EXPECT_EQ(Saved()[0], c.quiet ? 4 : 3);
        EXPECT_EQ(Saved().size(), c.quiet ? 109u : 105u);
        if (c.quiet) {
            EXPECT_EQ(Saved().substr(105), one);  // written as on, whatever it read
        }
    }
}

// What Windows answers, read as the Windows program reads it.
TEST(WindowsBusy, NotificationStatesAndMicrophoneRecordsGiveTheReason) {
    // The expected reason for each of the nine notification states, indexed by state number. Only
    // the mapping is checked.
    const BusyReason byState[] = {
        BusyReason::None,         BusyReason::None,       BusyReason::FullScreen,
        BusyReason::FullScreen,   BusyReason::FullScreen, BusyReason::None,
        BusyReason::DoNotDisturb, BusyReason::None,       BusyReason::None,
    };
    for (int state = 0; state < 9; ++state) {
        EXPECT_EQ(platform::FromNotificationState(state), byState[state]) << state;
    }
    const std::string self = "C:#Program Files#Selvantora#selvantora.exe";
    using Use = platform::MicrophoneUse;
    // Each record is a name, a start and a stop value. By these cases, a record counts as a call
    // only with a nonzero start and zero stop, and not when its name matches self in any letter
    // case. One such record among several is enough.
    struct Case {
        const char* what;
        std::vector<Use> uses;
        bool call;
    } cases[] = {
        {"none recorded", {}, false},
        {"a call going on", {{"C:#Apps#phone.exe", 133'000'000'000'000'000, 0}}, true},
        {"a store app's call",
         {{"Microsoft.SkypeApp_kzf8qxf38zg5c", 133'000'000'000'000'000, 0}},
         true},
        {"a call that ended",
         {{"C:#Apps#phone.exe", 133'000'000'000'000'000, 133'000'000'100'000'000}},
         false},
        {"a record never used", {{"C:#Apps#phone.exe", 0, 0}}, false},
        {"our own, in another case", {{"c:#program files#selvantora#SELVANTORA.EXE", 1, 0}}, false},
        {"one of several",
         {{"C:#Apps#old.exe", 5, 6}, {"C:#Apps#phone.exe", 7, 0}, {"NonPackaged", 0, 0}},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::AnyCall(c.uses, self), c.call) << c.what;
    }
}

}  // namespace
