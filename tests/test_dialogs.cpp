// The Add-alarm, Options and About dialogs on the simulated host.
#include "app/timer_app.h"
#include "dialogs/add_alarm_dlg.h"
#include "dialogs/alarm_text.h"
#include "dialogs/options_dlg.h"
#include "main_window_fixture.h"
#include "res/templates.h"

namespace {

using Lines = std::vector<std::string>;

// Adds to the main-window scenario helpers that find a dialog control by id and view it as its
// model type; the dynamic_cast to a reference throws std::bad_cast if the id belongs to another
// kind of control.
class Dialogs : public MainWindowScenario {
  protected:
    static const platform::ListBoxModel& ListBox(platform::Dialog& d, int id) {
        return dynamic_cast<const platform::ListBoxModel&>(*d.FindControl(id));
    }
    static const platform::ComboBoxModel& Combo(platform::Dialog& d, int id) {
        return dynamic_cast<const platform::ComboBoxModel&>(*d.FindControl(id));
    }
    static std::string Selected(platform::Dialog& d, int id) {
        return Combo(d, id).EntryText(Combo(d, id).Selection());
    }
    // Expects the Add-alarm dialog to open; `choose` acts in it before `end`.
    void ExpectAddAlarm(std::function<void(sim::SimHost&)> choose, bool ok = true) {
        ExpectAddAlarm(host, std::move(choose), ok);
    }
    // This static form takes the host explicitly, for handlers that only have the host they were
    // called with.
    static void ExpectAddAlarm(sim::SimHost& on, std::function<void(sim::SimHost&)> choose,
                               bool ok) {
        on.ExpectDialog([choose, ok](sim::SimHost& h, platform::Dialog& d) {
            EXPECT_EQ(d.Layout().id, IDD_ADD_ALARM);
            choose(h);
            ok ? h.Click(1) : h.PressEscape();
        });
    }
};

// --- Add alarm ---------------------------------------------------------------

TEST_F(Dialogs, AddAlarmStartsOnDailyOneOClockAndTheFirstSoundFile) {
    dir.WriteFile("zen.wav", "RIFF");
    dir.WriteFile("bell.wav", "RIFF");
    OpenAt(10, 7, 30);
    // Run modally on its own rather than from Options; the handler registered next runs inside
    // DoModal.
    CAddAlarmDlg add;
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        // Day entries sit at fixed positions: Daily is 0, Sun is 1 and WeekDays is 8, the codes
        // the stored alarms use.
        EXPECT_EQ(Combo(d, IDC_ALARM_DAY).Entries(),
                  (Lines{"Daily", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "WeekDays",
                         "WeekEnds"}));
        // Sixty minutes, 00 to 59, each with two digits, so position 7 reads "07".
        EXPECT_EQ(Combo(d, IDC_ALARM_MINUTE).Count(), 60);
        EXPECT_EQ(Combo(d, IDC_ALARM_MINUTE).EntryText(7), "07");
        EXPECT_EQ(Combo(d, IDC_ALARM_SOUND).Entries(), (Lines{"bell.wav", "zen.wav"}));
        EXPECT_EQ(h.Text(IDC_ALARM_TEXT), "Daily 1:00 A.M.");
        h.PressEnter();
    });
    // Enter ends it as OK and the untouched choices are returned: the default preview text and the
    // first sound, bell.wav after sorting.
    EXPECT_EQ(add.DoModal(), platform::kIdOk);
    EXPECT_EQ(add.m_strAlarmText, "Daily 1:00 A.M.");
    EXPECT_EQ(add.m_strAlarmSound, "bell.wav");
}

TEST_F(Dialogs, AddAlarmPreviewFollowsEveryChoice) {
    dir.WriteFile("a.wav", "RIFF");
    dir.WriteFile("b.wav", "RIFF");
    OpenAt(10, 7, 30);
    CAddAlarmDlg add;
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) {
        h.SelectText(IDC_ALARM_DAY, "WeekDays");
        EXPECT_EQ(h.Text(IDC_ALARM_TEXT), "WeekDays 1:00 A.M.");
        h.SelectText(IDC_ALARM_HOUR, "12");
        h.SelectText(IDC_ALARM_MINUTE, "05");
        h.SelectText(IDC_ALARM_AMPM, "P.M.");
        EXPECT_EQ(h.Text(IDC_ALARM_TEXT), "WeekDays 12:05 P.M.");
        h.SelectText(IDC_ALARM_SOUND, "b.wav");
        h.TypeText(IDC_ALARM_SOUND, "typed.wav");  // typing is not taken
        h.Click(1);
    });
    add.DoModal();
    EXPECT_EQ(add.m_strAlarmText, "WeekDays 12:05 P.M.");
    EXPECT_EQ(add.m_strAlarmSound, "b.wav");
    // 12:05 P.M. becomes minute 12 * 60 + 5 = 725, so hour 12 with P.M. counts as noon, and
    // WeekDays becomes day code 8, its position in the list.
    EXPECT_EQ(ParseAlarmMinute(add.m_strAlarmText), 725);
    EXPECT_EQ(ParseAlarmDay(add.m_strAlarmText), 8);
}

TEST_F(Dialogs, AddAlarmWithNoSoundFileGivesAnEmptyName) {
    OpenAt(10, 7, 30);
    CAddAlarmDlg add;
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        // With no .wav file in the directory the list is empty and nothing is selected, so the
        // stored sound name comes out empty.
        EXPECT_EQ(Combo(d, IDC_ALARM_SOUND).Count(), 0);
        EXPECT_EQ(Combo(d, IDC_ALARM_SOUND).Selection(), -1);
        h.SelectText(IDC_ALARM_HOUR, "9");
        h.SelectText(IDC_ALARM_MINUTE, "07");
        h.Click(1);
    });
    add.DoModal();
    EXPECT_EQ(add.m_strAlarmText, "Daily 9:07 A.M.");
    EXPECT_EQ(add.m_strAlarmSound, "");
}

// --- Options -----------------------------------------------------------------

TEST_F(Dialogs, OptionsOkUntouchedLeavesEverySettingAsItWas) {
    dir.WriteFile("bell.wav", "RIFF");
    dlg.m_strHourlySound = "bell.wav";
    dlg.m_strHalfHourSound = "Internal Chime";
    dlg.m_strQuarterSound = "Random Soundfile";
    dlg.m_alarmTimes = {425, 1080};
    dlg.m_alarmDays = {0, 8};
    dlg.m_alarmSounds = {"bell.wav", ""};
    dlg.m_nCustomMedMins = 40;
    // A negative maximum is kept as set; the Options field shows it as "-3" and OK stores it back
    // unchanged.
    dlg.m_nMaxRandomMins = -3;
    OpenAt(10, 7, 30);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        EXPECT_EQ(d.Layout().caption, "Selvantora Options");
        // Each alarm line is day name plus time: minute 425 is 7 * 60 + 5, shown as 7:05 A.M., and
        // 1080 is 18 * 60, shown as 6:00 P.M.; day codes 0 and 8 name Daily and WeekDays.
        EXPECT_EQ(ListBox(d, IDC_ALARM_TIMES).Lines(),
                  (Lines{"Daily 7:05 A.M.", "WeekDays 6:00 P.M."}));
        // An alarm with no sound keeps an empty line, so the two lists stay the same length.
        EXPECT_EQ(ListBox(d, IDC_ALARM_SOUNDS).Lines(), (Lines{"bell.wav", ""}));
        EXPECT_EQ(Selected(d, IDC_HOURLY_SOUND), "bell.wav");
        EXPECT_EQ(h.Text(IDC_CUSTOM_MED), "40");
        EXPECT_EQ(h.Text(IDC_MAX_RANDOM), "-3");
        h.Click(1);
    });
    // The Options dialog runs inside this click; when it returns the handler has finished and the
    // main window is on top again.
    host.Click(IDC_OPTIONS);
    EXPECT_FALSE(host.Top().Layout().id != IDD_MAIN);
    EXPECT_EQ(dlg.m_strHourlySound, "bell.wav");
    EXPECT_EQ(dlg.m_strHalfHourSound, "Internal Chime");
    EXPECT_EQ(dlg.m_strQuarterSound, "Random Soundfile");
    EXPECT_EQ(dlg.m_alarmTimes, (std::vector<std::uint16_t>{425, 1080}));
    EXPECT_EQ(dlg.m_alarmDays, (std::vector<std::uint16_t>{0, 8}));
    EXPECT_EQ(dlg.m_nCustomMedMins, 40);
    EXPECT_EQ(dlg.m_nMaxRandomMins, -3);
    EXPECT_EQ(dlg.m_bSyncToClock, 1);
}

TEST_F(Dialogs, OptionsReplaceAQuarterNameThatMatchesNothingWithTheFirstEntry) {
    dlg.m_strHourlySound = "gone.wav";
    dlg.m_strQuarterSound = "gone.wav";
    OpenAt(10, 7, 30);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        // The hourly list leaves an unmatched name unselected and OK keeps the stored name, while
        // the quarter list falls back to entry 0 and OK stores that entry's text.
        EXPECT_EQ(Combo(d, IDC_HOURLY_SOUND).Selection(), -1);
        EXPECT_EQ(Combo(d, IDC_QUARTER_SOUND).Selection(), 0);
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_EQ(dlg.m_strHourlySound, "gone.wav");
    EXPECT_EQ(dlg.m_strQuarterSound, "Internal Chime");
}

TEST_F(Dialogs, ACustomMeditationTimeOf50TimesAFiftyMinuteMeditation) {
    OpenAt(10, 7, 30);
    host.Select(IDC_MED_MINUTES, 13);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) {
        h.TypeText(IDC_CUSTOM_MED, "50");
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    // OK rewrites the custom entry's text, and starting with no delay arms the meditation timer at
    // 50 * 60000 = 3,000,000 ms.
    EXPECT_EQ(dlg.m_cmbMedMinutes->EntryText(13), "50");
    EXPECT_EQ(dlg.m_cmbMedMinutes->Selection(), 13);  // still the custom entry
    host.SelectText(IDC_DELAY_SECS, "0");
    host.Click(IDC_MED_START);
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MEDITATION), 50u * 60000u);
}

TEST_F(Dialogs, OptionsKeepATimerUnderWayOnItsOldPeriod) {
    OpenAt(10, 7, 30);
    host.Select(IDC_MED_MINUTES, 13);
    host.SelectText(IDC_DELAY_SECS, "0");
    // This starts a meditation on the custom entry's starting value, 25 minutes, before Options is
    // opened.
    host.Click(IDC_MED_START);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) {
        h.TypeText(IDC_CUSTOM_MED, "10");
        h.AdvanceSeconds(60);  // the clock and the meditation go on meanwhile
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_TRUE(dlg.m_bMedRunning);
    // The running timer keeps 25 * 60000 ms and the remaining time is 25 * 60 - 60 = 1440 seconds,
    // so neither the new value nor the open dialog reset it.
    EXPECT_EQ(host.TimerPeriod(dlg, TIMER_MEDITATION), 25u * 60000u);
    EXPECT_EQ(Text(IDC_MED_REMAINING), "24 mins. 0 secs.");
}

TEST_F(Dialogs, NumberFieldsAreValidatedInOrder) {
    (void)theApp;  // the application's title captions the messages
    // 32 characters: the first 31 are 30 blanks and "5", which is accepted as 5.
    const std::string remPast31 = std::string(30, ' ') + "5x";
    // 32 characters whose first 31 are all blanks, so the field reads as empty and is refused.
    const std::string medPast31 = std::string(31, ' ') + "9";
    // Each case gives the three field texts, the message expected from the first field refused
    // (null when all pass) and the field that should then get focus; fields are checked custom
    // reminder, custom meditation, maximum random, and checking stops at the first failure.
    struct Case {
        const char* rem;
        const char* med;
        const char* max;
        const char* message;  // or null when accepted
        int focus;
    } cases[] = {
        {"0", "0", "0", nullptr, 0},
        {"", "5", "5", "Please enter a positive integer.", IDC_CUSTOM_REM},
        {"5", " \t", "5", "Please enter a positive integer.", IDC_CUSTOM_MED},
        {"5", "5", "", "Please enter an integer.", IDC_MAX_RANDOM},
        {"", "5", "", "Please enter a positive integer.", IDC_CUSTOM_REM},  // 1017 not read
        {"-1", "5", "5", "Please enter a positive integer.", IDC_CUSTOM_REM},
        {"5", "5", "-1", nullptr, 0},
        {"+7", " 12\t", "99999999999", nullptr, 0},
        {"5x", "5", "5", "Please enter a positive integer.", IDC_CUSTOM_REM},
        {"00", "5", "-0", "Please enter an integer.", IDC_MAX_RANDOM},
        // Only the first 31 characters are read: the "x" after them goes
        // unseen, and so does the "9".
        {remPast31.c_str(), medPast31.c_str(), "5", "Please enter a positive integer.",
         IDC_CUSTOM_MED},
    };
    // Among the cases, "0" and "00" pass the two positive fields, "-1" passes only the maximum,
    // and "-0" is refused there.
    OpenAt(10, 7, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rem) + "|" + c.med + "|" + c.max);
        host.ClearLog();
        int focus = -1;
        host.ExpectDialog([&](sim::SimHost& h, platform::Dialog& d) {
            h.TypeText(IDC_CUSTOM_REM, c.rem);
            h.TypeText(IDC_CUSTOM_MED, c.med);
            h.TypeText(IDC_MAX_RANDOM, c.max);
            h.Click(1);
            // Read right after OK: a refused OK leaves the dialog open, and Escape then closes it
            // with nothing stored.
            focus = d.FocusRequest();
            if (!d.HasEnded()) {
                h.PressEscape();
            }
        });
        host.Click(IDC_OPTIONS);
        std::vector<sim::LogEntry> boxes;
        for (const auto& e : host.Log()) {
            if (e.kind == sim::LogEntry::Kind::MessageBox) {
                boxes.push_back(e);
            }
        }
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "Selvantora");
            EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Exclamation);
            EXPECT_EQ(focus, c.focus);
        }
    }
    // The accepted values: clamped, signs and blanks as the fields allow.
    EXPECT_EQ(dlg.m_nCustomRemMins, 7);
    // Refused cases are cancelled, so the members hold the last accepted case: "+7" gives 7, "
    // 12\t" gives 12 and "99999999999" is clamped to 2147483647, the largest int.
    EXPECT_EQ(dlg.m_nCustomMedMins, 12);
    EXPECT_EQ(dlg.m_nMaxRandomMins, 2147483647);
}

TEST_F(Dialogs, AlarmBellsAreAddedDeletedAndTakenBackOnOkOnly) {
    dir.WriteFile("a.wav", "RIFF");
    OpenAt(10, 7, 30);
    // Add two, delete the first, OK: the second stays.
    host.ExpectDialog([this](sim::SimHost& h, platform::Dialog& d) {
        // Each Add-alarm handler is registered just before the click that opens it: the first sets
        // hour 6, the second Sun at minute 45 with the default hour 1, the third cancels.
        ExpectAddAlarm([](sim::SimHost& a) { a.SelectText(IDC_ALARM_HOUR, "6"); });
        h.Click(IDC_ADD_ALARM);
        ExpectAddAlarm([](sim::SimHost& a) {
            a.SelectText(IDC_ALARM_DAY, "Sun");
            a.SelectText(IDC_ALARM_MINUTE, "45");
        });
        h.Click(IDC_ADD_ALARM);
        ExpectAddAlarm([](sim::SimHost&) {}, false);  // cancelled: adds nothing
        h.Click(IDC_ADD_ALARM);
        EXPECT_EQ(ListBox(d, IDC_ALARM_TIMES).Lines(), (Lines{"Daily 6:00 A.M.", "Sun 1:45 A.M."}));
        h.Select(IDC_ALARM_TIMES, 0);
        EXPECT_EQ(ListBox(d, IDC_ALARM_SOUNDS).Selection(), 0);  // kept together
        h.Click(IDC_DELETE_ALARM);
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    // Sun 1:45 A.M. is stored as minute 60 + 45 = 105 with day code 1, and its sound is a.wav, the
    // only file and so the default.
    EXPECT_EQ(dlg.m_alarmTimes, (std::vector<std::uint16_t>{105}));
    EXPECT_EQ(dlg.m_alarmDays, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(dlg.m_alarmSounds, (Lines{"a.wav"}));

    // Cancel drops the changes.
    host.ExpectDialog([this](sim::SimHost& h, platform::Dialog&) {
        ExpectAddAlarm([](sim::SimHost&) {});
        h.Click(IDC_ADD_ALARM);
        // The close box ends Options like Cancel, so the alarm added inside it is dropped and the
        // stored list keeps one entry.
        h.CloseBox();
    });
    host.Click(IDC_OPTIONS);
    EXPECT_EQ(dlg.m_alarmTimes.size(), 1u);

    // A line picked in the sound list and deleted goes from both lists; with
    // nothing selected, Delete explains itself.
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        // With nothing selected this Delete only shows a message box, which stays the last log
        // entry checked after OK.
        h.Click(IDC_DELETE_ALARM);
        h.Select(IDC_ALARM_SOUNDS, 0);
        EXPECT_EQ(ListBox(d, IDC_ALARM_TIMES).Selection(), 0);
        h.Click(IDC_DELETE_ALARM);
        EXPECT_EQ(ListBox(d, IDC_ALARM_TIMES).Count(), 0);
        EXPECT_EQ(ListBox(d, IDC_ALARM_SOUNDS).Count(), 0);
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_TRUE(dlg.m_alarmTimes.empty() && dlg.m_alarmDays.empty() && dlg.m_alarmSounds.empty());
    ASSERT_EQ(host.Log().back().kind, sim::LogEntry::Kind::MessageBox);
    EXPECT_EQ(host.Log().back().text, "Please select an item from the list to delete.");
    EXPECT_EQ(host.Log().back().caption, "Selection Error");
    EXPECT_EQ(host.Log().back().icon, platform::MessageIcon::None);
}

TEST_F(Dialogs, TypingInTheFieldsSurvivesAddAndDelete) {
    OpenAt(10, 7, 30);
    host.ExpectDialog([this](sim::SimHost& h, platform::Dialog&) {
        h.TypeText(IDC_CUSTOM_MED, "33");
        // The sync box starts ticked, so this click clears it; the typed 33 and the cleared box
        // are both stored on OK despite the Add-alarm dialog and Delete in between.
        h.Click(IDC_SYNC_TO_CLOCK);
        ExpectAddAlarm([](sim::SimHost&) {});
        h.Click(IDC_ADD_ALARM);
        h.Click(IDC_DELETE_ALARM);
        EXPECT_EQ(h.Text(IDC_CUSTOM_MED), "33");
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_EQ(dlg.m_nCustomMedMins, 33);
    EXPECT_EQ(dlg.m_bSyncToClock, 0);
}

TEST_F(Dialogs, AnAlarmWithADayCodeWithoutANameIsStoredAsDailyAtItsTime) {
    dlg.m_alarmTimes = {425};
    dlg.m_alarmDays = {12};
    dlg.m_alarmSounds = {""};
    OpenAt(10, 7, 30);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog& d) {
        // Day code 12 lies past the last day entry, WeekEnds at 9, so the line has an empty day
        // name before the time; on OK the alarm is stored with day code 0, Daily, at the same
        // minute 425.
        EXPECT_EQ(ListBox(d, IDC_ALARM_TIMES).LineText(0), " 7:05 A.M.");
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_EQ(dlg.m_alarmTimes, (std::vector<std::uint16_t>{425}));
    EXPECT_EQ(dlg.m_alarmDays, (std::vector<std::uint16_t>{0}));
}

TEST_F(Dialogs, TheLoginBoxShowsTheDesktopsChoiceAndChangesItOnOkOnly) {
    // before is the desktop's login-start state, after the state expected once Options ends, and
    // changes the number of writes the host records.
    struct Case {
        bool before;
        bool tick;  // the user clicks the box
        bool ok;
        bool after;
        int changes;
    };
    OpenAt(10, 7, 30);
    // The cases show that OK with the box ticked writes the login start even when it was already
    // on, OK with it unticked writes only when it was on, and Escape writes nothing.
    for (const Case c : {Case{false, true, true, true, 1}, Case{true, true, true, false, 1},
                         Case{false, true, false, false, 0}, Case{true, true, false, true, 0},
                         Case{true, false, true, true, 1}, Case{false, false, true, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.before << c.tick << c.ok);
        host.PrepareStartAtLogin(c.before);
        // The counter is read after PrepareStartAtLogin, so only writes made through the Options
        // dialog count.
        const int changes = host.StartAtLoginChanges();
        host.ExpectDialog([c](sim::SimHost& h, platform::Dialog& d) {
            const auto& box =
                dynamic_cast<const platform::CheckBoxModel&>(*d.FindControl(IDC_START_AT_LOGIN));
            EXPECT_EQ(box.Check(), c.before ? 1 : 0);
            if (c.tick) {
                h.Click(IDC_START_AT_LOGIN);
                ExpectAddAlarm(
                    h, [](sim::SimHost&) {}, false);
                h.Click(IDC_ADD_ALARM);  // the tick survives another dialog
                EXPECT_EQ(box.Check(), c.before ? 0 : 1);
            }
            c.ok ? h.Click(1) : h.PressEscape();
        });
        host.Click(IDC_OPTIONS);
        EXPECT_EQ(host.StartsAtLogin(), c.after);
        EXPECT_EQ(host.StartAtLoginChanges() - changes, c.changes);
    }
    EXPECT_TRUE(host.Log().empty());
}

TEST_F(Dialogs, ALoginStartThatCannotBeSetSaysSoAndKeepsTheOtherOptions) {
    OpenAt(10, 7, 30);
    // The second argument makes the login-start write fail, as the expectations below show.
    host.PrepareStartAtLogin(false, true);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) {
        h.Click(IDC_START_AT_LOGIN);
        h.TypeText(IDC_CUSTOM_MED, "33");
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    EXPECT_FALSE(host.StartsAtLogin());
    // The failure gives one exclamation message and the login start stays off, while the other
    // fields from the same OK, such as the custom meditation minutes, are still stored.
    ASSERT_EQ(host.Log().size(), 1u);
    EXPECT_EQ(host.Log()[0].text, "Selvantora could not be set to start when you log in.");
    EXPECT_EQ(host.Log()[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(dlg.m_nCustomMedMins, 33);
}

// --- About and Help ------------------------------------------------------------

TEST_F(Dialogs, AboutShowsTheVersionAndItsButtonOpensTheWebPage) {
    OpenAt(10, 7, 30);
    // way picks how the dialog is closed: 0 the OK button, 1 Escape, 2 Enter, 3 the close box;
    // only way 0 clicks the web-page button first.
    for (int way = 0; way < 4; ++way) {
        host.ExpectDialog([way](sim::SimHost& h, platform::Dialog& d) {
            EXPECT_EQ(h.Text(IDC_VERSION), "Selvantora version 2.0.5");
            if (way == 0) {
                h.Click(IDC_WEB_PAGE);
                EXPECT_FALSE(d.HasEnded());  // the dialog stays open
            }
            switch (way) {
                case 0:
                    h.Click(1);
                    break;
                case 1:
                    h.PressEscape();
                    break;
                case 2:
                    h.PressEnter();
                    break;
                default:
                    h.CloseBox();
                    break;
            }
        });
        host.Click(IDC_ABOUT);
    }
    // Four openings but one logged document, since only way 0 opens the page.
    ASSERT_EQ(host.Log().size(), 1u);
    EXPECT_EQ(host.Log()[0].kind, sim::LogEntry::Kind::Document);
    EXPECT_EQ(host.Log()[0].text, "https://www.selvantora.org/selvantora.html");
    EXPECT_EQ(res::AboutTemplate().controls[4].text, "WWW.SELVANTORA.ORG");
}

TEST_F(Dialogs, HelpOpensThePageInTheCurrentDirectory) {
    OpenAt(10, 7, 30);
    // Help opens the page by a relative name, which resolved against the current directory lands
    // inside dir.
    host.Click(IDC_HELP_BUTTON);
    ASSERT_EQ(host.Log().size(), 1u);
    EXPECT_EQ(host.Log()[0].kind, sim::LogEntry::Kind::Document);
    EXPECT_EQ(host.Log()[0].text, "selvantorahelp.html");
    EXPECT_EQ(platform::ResolvePath(host.Log()[0].text), dir.Path() / "selvantorahelp.html");
    EXPECT_TRUE(dlg.IsOpen());
}

}  // namespace
