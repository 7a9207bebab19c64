// The settings file, byte for byte, and never lost.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "main_window_fixture.h"
#include "settings/archive.h"

namespace {

using Bytes = std::string;

// Each int becomes one byte by truncation to char, so values are written as 0 to 255.
Bytes Hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) {
        out += static_cast<char>(b);
    }
    return out;
}

Bytes Counted(const char* text) {
    // Prefixes the text with its length as one byte, the archive's short form; this only matches
    // what the archive writes for texts under 255 bytes.
    return static_cast<char>(std::strlen(text)) + Bytes(text);
}

// The file a run with no settings file and no WAVE file writes.
Bytes DefaultFile() {
    // By size: 2 bytes of version, 20 for the five positions, 24 for six 32-bit fields, three
    // one-byte-counted names of 15 bytes each, 8 for two more 32-bit fields and 6 for three empty
    // 16-bit counts, 105 in all.
    return Hex({3, 0}) + Hex({3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) +
           Hex({0, 0, 0, 0, 25, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           Counted("Internal Chime") + Counted("Internal Chime") + Counted("Internal Chime") +
           Hex({30, 0, 0, 0, 1, 0, 0, 0}) + Hex({0, 0, 0, 0, 0, 0});
}

// Fields of a settings file, written with the archive's own encoding.
struct File {
    // The version decides whether sync (from 2) and the day codes (from 3) are written, so older
    // files are built by lowering it.
    std::uint16_t version = 3;
    // List positions in the order reminder minutes, reminder sound, meditation minutes, meditation
    // sound, delay, as the Selection checks below read them.
    std::int32_t positions[5] = {1, 0, 2, 1, 3};
    std::int32_t autoStart = 1, customMed = 50, customRem = 7, reserved = 0, clockBells = 1,
                 dailyAlarms = 1;
    std::string quarter = "q.wav", half = "h.wav", hourly = "Random Soundfile";
    std::int32_t maxRandom = 45, sync = 0;
    // The three alarm arrays are parallel: entry i of times, sounds and days belongs to one alarm.
    std::vector<std::uint16_t> times = {425, 1080};
    std::vector<std::string> sounds = {"bell.wav", "om.wav"};
    std::vector<std::uint16_t> days = {0, 8};

    // Writes the fields in the order the program reads them; HandWrittenFile spells out the same
    // bytes for the default values.
    Bytes Encode() const {
        settings::Archive a;
        a.Write(version);
        for (std::int32_t p : positions) {
            a.Write(p);
        }
        for (std::int32_t v :
             {autoStart, customMed, customRem, reserved, clockBells, dailyAlarms}) {
            a.Write(v);
        }
        a.Write(quarter);
        a.Write(half);
        a.Write(hourly);
        a.Write(maxRandom);
        if (version >= 2) {
            a.Write(sync);
        }
        a.Write(times);
        a.Write(sounds);
        if (version >= 3) {
            a.Write(days);
        }
        return a.Bytes();
    }
};

// File(), byte by byte, so that the tests built on it do not rest on the
// archive they test.
Bytes HandWrittenFile() {
    // Matches File() field for field: 425 and 1080 appear low byte first as A9 01 and 38 04, and
    // each vector begins with a 16-bit count.
    return Hex({3, 0}) + Hex({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}) +
           Hex({1, 0, 0, 0, 50, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) +
           "\x05q.wav" + "\x05h.wav" + "\x10Random Soundfile" + Hex({45, 0, 0, 0, 0, 0, 0, 0}) +
           Hex({2, 0, 0xA9, 1, 0x38, 4}) + Hex({2, 0}) +
           "\x08"
           "bell.wav" +
           "\x06om.wav" + Hex({2, 0, 0, 0, 8, 0});
}

class Settings : public MainWindowScenario {
  protected:
    // Writes straight into the test folder under the name the program loads, so it must come
    // before OpenAt.
    void WriteSettings(const Bytes& bytes) { dir.WriteFile(kSettingsFileName, bytes); }
    Bytes SavedFile() const {
        // Reads the whole file in binary; a missing file gives an empty string, which then fails
        // the byte comparisons.
        std::ifstream in(dir.Path() / kSettingsFileName, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), {});
    }
    int Selection(int id) const {
        // The cast is by reference, so a control of another kind throws std::bad_cast instead of
        // giving a value.
        return dynamic_cast<const platform::ComboBoxModel&>(*host.Top().FindControl(id))
            .Selection();
    }
};

TEST_F(Settings, AFirstRunThatChangesNothingWritesTheDefaultFile) {
    // No settings file was written, so every field keeps its default; Escape closes the window,
    // and the close saves.
    OpenAt(10, 7, 30);
    host.PressEscape();
    EXPECT_EQ(SavedFile(), DefaultFile());
    EXPECT_EQ(SavedFile().size(), 105u);
}

TEST_F(Settings, OneDailyAlarmAddsItsThreeArrays) {
    // Set before OpenAt so the window starts with one alarm; the expected file keeps the first 99
    // bytes and replaces the three empty counts with one-entry arrays: 99 + 4 + 2 + 9 + 4 = 118
    // bytes.
    dlg.m_alarmTimes = {425};
    dlg.m_alarmDays = {0};
    dlg.m_alarmSounds = {"bell.wav"};
    OpenAt(10, 7, 30);
    host.CloseBox();
    const Bytes expected = DefaultFile().substr(0, 99) + Hex({1, 0, 0xA9, 1}) + Hex({1, 0}) +
                           Counted("bell.wav") + Hex({1, 0, 0, 0});
    EXPECT_EQ(SavedFile(), expected);
    EXPECT_EQ(SavedFile().size(), 118u);
}

TEST_F(Settings, AFileLoadsIntoEverySettingAndComesBackByteForByte) {
    const File file;
    // ASSERT, so a disagreement between Encode and the hand-written bytes stops here, before
    // either is used as the reference.
    ASSERT_EQ(file.Encode(), HandWrittenFile());
    WriteSettings(HandWrittenFile());
    OpenAt(10, 7, 30);
    EXPECT_EQ(dlg.m_bAutoStartReminder, 1);
    EXPECT_EQ(dlg.m_nCustomMedMins, 50);
    EXPECT_EQ(dlg.m_nCustomRemMins, 7);
    EXPECT_EQ(dlg.m_bClockBells, 1);
    EXPECT_EQ(dlg.m_bDailyAlarms, 1);
    EXPECT_EQ(dlg.m_strQuarterSound, "q.wav");
    EXPECT_EQ(dlg.m_strHalfHourSound, "h.wav");
    EXPECT_EQ(dlg.m_strHourlySound, "Random Soundfile");
    EXPECT_EQ(dlg.m_nMaxRandomMins, 45);
    EXPECT_EQ(dlg.m_bSyncToClock, 0);
    EXPECT_EQ(dlg.m_alarmTimes, file.times);
    EXPECT_EQ(dlg.m_alarmSounds, file.sounds);
    EXPECT_EQ(dlg.m_alarmDays, file.days);
    EXPECT_EQ(Selection(IDC_REM_MINUTES), 1);
    EXPECT_EQ(Selection(IDC_REM_SOUND), 0);
    EXPECT_EQ(Selection(IDC_MED_MINUTES), 2);
    EXPECT_EQ(Selection(IDC_MED_SOUND), 1);
    EXPECT_EQ(Selection(IDC_DELAY_SECS), 3);
    EXPECT_EQ(dlg.m_cmbMedMinutes->EntryText(13), "50");  // refilled with the loaded custom time
    EXPECT_EQ(dlg.m_nMedMinutes, 15);                     // the choices were read after the load
    EXPECT_TRUE(dlg.m_bRemSyncing);                       // and the reminder started by itself
    // Nothing was changed, so the save must reproduce the input exactly.
    host.PressEscape();
    EXPECT_EQ(SavedFile(), HandWrittenFile());
}

// A change the user completes is in the file at once, as the close would
// write it, so an end the window never sees (the display gone) loses nothing.
struct ChangeCase {
    const char* what;
    // Acts on the running window through the simulated host; what names the instance.
    std::function<void(sim::SimHost&)> change;
    // Lets gtest print a case by its name.
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }
};

class SettingsKeptAtOnce : public Settings, public testing::WithParamInterface<ChangeCase> {};

TEST_P(SettingsKeptAtOnce, TheFileHoldsTheChangeAsTheCloseThenWritesIt) {
    OpenAt(10, 7, 30);
    // The file is read right after the change, before any close, and must already equal what the
    // close then writes.
    GetParam().change(host);
    const Bytes atOnce = SavedFile();
    host.PressEscape();
    EXPECT_EQ(atOnce, SavedFile());
}

// Each what string becomes part of a test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, SettingsKeptAtOnce,
    testing::Values(
        ChangeCase{"meditation_time", [](sim::SimHost& h) { h.Select(IDC_MED_MINUTES, 2); }},
        ChangeCase{"delay", [](sim::SimHost& h) { h.Select(IDC_DELAY_SECS, 4); }},
        ChangeCase{"reminder_time", [](sim::SimHost& h) { h.Select(IDC_REM_MINUTES, 0); }},
        ChangeCase{"clock_bells", [](sim::SimHost& h) { h.Click(IDC_CLOCK_BELLS); }},
        ChangeCase{"daily_alarms", [](sim::SimHost& h) { h.Click(IDC_DAILY_ALARMS); }},
        // Back to where it started: the file no longer holds the change.
        ChangeCase{"undone",
                   [](sim::SimHost& h) {
                       h.Select(IDC_MED_MINUTES, 2);
                       h.Select(IDC_MED_MINUTES, 4);
                   }},
        ChangeCase{"options_ok",
                   [](sim::SimHost& h) {
                       // The handler is registered before the click that opens Options; it types a
                       // custom time, toggles two check boxes and presses button 1, the OK used
                       // throughout these tests.
                       h.ExpectDialog([](sim::SimHost& o, platform::Dialog&) {
                           o.TypeText(IDC_CUSTOM_MED, "33");
                           o.Click(IDC_AUTO_START);
                           o.Click(IDC_QUIET_WHILE_BUSY);
                           o.Click(1);
                       });
                       h.Click(IDC_OPTIONS);
                   }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.what); });

// Bells, ticks and dialogs left unchanged write nothing, however long.
TEST_F(Settings, AQuietHourWritesNothing) {
    // The file is built to equal what the program writes when nothing changed, so only the inode
    // and the timestamps can show whether a save happened.
    File file;
    file.quarter = file.half = "Internal Chime";  // as Options shows them
    file.times = {10 * 60 + 30};
    file.sounds = {"bell.wav"};
    file.days = {0};
    file.positions[0] = 0;  // the shortest reminder
    WriteSettings(file.Encode());
    struct stat before {};
    ASSERT_EQ(::stat((dir.Path() / kSettingsFileName).c_str(), &before), 0);
    OpenAt(10, 7, 30);
    // Starts a meditation, leaves Options with OK unchanged, then opens it again and cancels an
    // edit; none of these may save.
    host.Click(IDC_MED_START);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) { h.Click(1); });  // OK, unchanged
    host.Click(IDC_OPTIONS);
    host.ExpectDialog([](sim::SimHost& h, platform::Dialog&) {
        h.TypeText(IDC_CUSTOM_MED, "33");
        h.PressEscape();  // cancelled
    });
    host.Click(IDC_OPTIONS);
    // An hour of simulated time, with the 10:30 alarm falling inside it.
    host.Advance(3600 * 1000);
    EXPECT_GT(Bells().size(), 10u);  // it was an hour of bells
    struct stat after {};
    ASSERT_EQ(::stat((dir.Path() / kSettingsFileName).c_str(), &after), 0);
    // The same inode and modification time mean the file was neither replaced nor rewritten in
    // place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(SavedFile(), file.Encode());
}

TEST(SettingsArchive, CountsFrom65535OnTakeTheLongForm) {
    const struct {
        std::size_t count;
        Bytes prefix;
    } cases[] = {
        {65534, Hex({0xFE, 0xFF})},
        {65535, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {70000, Hex({0xFF, 0xFF, 0x70, 0x11, 1, 0})},
    };
    for (const auto& c : cases) {
        settings::Archive words;
        // Each word 0x0201 is written low byte first, so the data starts 01 02 after the count;
        // 65534 fits the 16-bit count, while 65535 and above take FF FF and then a 32-bit count,
        // as 70000 = 0x11170 shows.
        words.Write(std::vector<std::uint16_t>(c.count, 0x0201));
        EXPECT_EQ(words.Bytes().substr(0, c.prefix.size() + 2), c.prefix + Hex({1, 2}));
        EXPECT_EQ(words.Bytes().size(), c.prefix.size() + 2 * c.count);
        settings::Archive names;
        // String arrays take the same count prefix, and each element then starts with its own
        // one-byte length.
        names.Write(std::vector<std::string>(c.count, "a"));
        EXPECT_EQ(names.Bytes().substr(0, c.prefix.size() + 2), c.prefix + Counted("a"));
    }
}

TEST_F(Settings, OlderVersionsKeepSyncOnAndMakeEveryAlarmDaily) {
    struct Case {
        std::uint16_t version;
        int sync;
        std::vector<std::uint16_t> days;
    } cases[] = {{0, 1, {0, 0}}, {1, 1, {0, 0}}, {2, 0, {0, 0}}, {3, 0, {0, 8}}, {7, 0, {0, 8}}};
    for (const Case& c : cases) {
        File file;
        file.version = c.version;
        WriteSettings(file.Encode());
        // A fresh window each round, so nothing read in an earlier case carries over.
        CTimerDlg window;
        host.Open(window);
        EXPECT_EQ(window.m_nFileVersion, c.version);
        EXPECT_EQ(window.m_bSyncToClock, c.sync) << c.version;
        EXPECT_EQ(window.m_alarmDays, c.days) << c.version;
        EXPECT_EQ(window.m_alarmTimes.size(), 2u);
        host.PressEscape();
        // The first byte of the 16-bit version, whatever version was read.
        EXPECT_EQ(SavedFile()[0], 3);  // written back as version 3
    }
}

TEST_F(Settings, AFileCutAnywhereKeepsWhatWasReadAndTheDefaultsOfTheRest) {
    const File file;
    const Bytes full = file.Encode();
    // Where each field ends, and where the day codes' values begin.
    const std::size_t quarterEnd = 46 + 1 + file.quarter.size();
    const std::size_t halfEnd = quarterEnd + 1 + file.half.size();
    const std::size_t hourlyEnd = halfEnd + 1 + file.hourly.size();
    // The file is 113 bytes, with the day count at 107 and 108 and the values from 109; the six
    // ints end at 26, 30, 34, 38, 42 and 46.
    const std::size_t dayValues = full.size() - 2 * file.days.size();
    // Every length from empty to full is tried, each on a fresh window that Escape closes again.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        WriteSettings(full.substr(0, length));
        CTimerDlg d;
        host.Open(d);
        // A field counts as read only when the cut falls at or after its last byte.
        auto got = [&](std::size_t end) { return length >= end; };
        EXPECT_EQ(d.m_bAutoStartReminder, got(26) ? 1 : 0);
        EXPECT_EQ(d.m_nCustomMedMins, got(30) ? 50 : 25);
        EXPECT_EQ(d.m_nCustomRemMins, got(34) ? 7 : 3);
        EXPECT_EQ(d.m_bClockBells, got(42) ? 1 : 0);
        EXPECT_EQ(d.m_bDailyAlarms, got(46) ? 1 : 0);
        EXPECT_EQ(d.m_strQuarterSound, got(quarterEnd) ? "q.wav" : "Internal Chime");
        EXPECT_EQ(d.m_strHalfHourSound, got(halfEnd) ? "h.wav" : "Internal Chime");
        EXPECT_EQ(d.m_strHourlySound, got(hourlyEnd) ? "Random Soundfile" : "Internal Chime");
        EXPECT_EQ(d.m_nMaxRandomMins, got(hourlyEnd + 4) ? 45 : 30);
        EXPECT_EQ(d.m_bSyncToClock, got(hourlyEnd + 8) ? 0 : 1);
        // The lists take the stored positions only when the day codes' count was read.
        const bool complete = got(dayValues);
        EXPECT_EQ(Selection(IDC_MED_MINUTES), complete ? 2 : 4);
        EXPECT_EQ(Selection(IDC_DELAY_SECS), complete ? 3 : 1);
        EXPECT_EQ(d.m_cmbMedMinutes->EntryText(13), complete ? "50" : "25");  // refilled or not
        // Alarms are whole or not there at all.
        EXPECT_EQ(d.m_alarmTimes.size(), d.m_alarmDays.size());
        EXPECT_EQ(d.m_alarmTimes.size(), d.m_alarmSounds.size());
        if (complete) {
            EXPECT_EQ(d.m_alarmTimes, file.times);
            EXPECT_EQ(d.m_alarmSounds, file.sounds);
            // Day codes the file lost read as 0 (Daily); half of one keeps its low byte.
            // Day codes 0 and 8 are the bytes 00 00 08 00: one byte short, the
            // 8 is still there.
            const std::vector<std::uint16_t> days =
                length >= full.size() - 1 ? file.days : std::vector<std::uint16_t>{0, 0};
            EXPECT_EQ(d.m_alarmDays, days);
        } else {
            // Every alarm whose time and sound were read is kept, ringing daily.
            const std::size_t timesEnd = hourlyEnd + 8 + 2 + 2 * file.times.size();
            const std::size_t firstSoundEnd = timesEnd + 2 + 1 + file.sounds[0].size();
            const std::size_t soundsEnd = dayValues - 2;
            // timesEnd is 89, firstSoundEnd 100 and soundsEnd 107, so a cut at 100 to 106 keeps
            // only the first alarm, and a cut before 100 keeps none.
            const std::size_t kept = got(soundsEnd) ? 2 : got(firstSoundEnd) ? 1 : 0;
            EXPECT_EQ(d.m_alarmTimes,
                      std::vector<std::uint16_t>(file.times.begin(), file.times.begin() + kept));
            EXPECT_EQ(d.m_alarmSounds,
                      std::vector<std::string>(file.sounds.begin(), file.sounds.begin() + kept));
            EXPECT_EQ(d.m_alarmDays, std::vector<std::uint16_t>(kept, 0));
        }
        host.PressEscape();
    }
}

TEST_F(Settings, AlarmsWhoseDayCodesAreMissingRingDailyAndAreSavedSo) {
    File file;
    const Bytes full = file.Encode();
    // Version 3, ending right after the alarm sounds: no day-code count.
    WriteSettings(full.substr(0, full.size() - 2 - 2 * file.days.size()));
    OpenAt(10, 7, 30);
    EXPECT_EQ(dlg.m_alarmTimes, file.times);
    EXPECT_EQ(dlg.m_alarmSounds, file.sounds);
    EXPECT_EQ(dlg.m_alarmDays, (std::vector<std::uint16_t>{0, 0}));
    host.PressEscape();
    // The next save keeps them, each with day code 0: 02 00 00 00 00 00.
    EXPECT_EQ(SavedFile().substr(SavedFile().size() - 6), Hex({2, 0, 0, 0, 0, 0}));
    // Both sound names must also be written back, in order, not only the trailing counts.
    EXPECT_NE(SavedFile().find(Counted("bell.wav") + Counted("om.wav")), Bytes::npos);
}

TEST_F(Settings, PositionsOutsideTheListsAreNoSelectionOrTheFirstEntry) {
    File file;
    file.positions[1] = 9;   // reminder sound: past the two entries
    file.positions[4] = -5;  // delay
    WriteSettings(file.Encode());
    OpenAt(10, 7, 30);
    // 9 is past the end and gives no selection (-1), while -5 falls back to entry 0; the save
    // writes back what the lists hold.
    EXPECT_EQ(Selection(IDC_REM_SOUND), -1);
    EXPECT_EQ(Selection(IDC_DELAY_SECS), 0);
    host.PressEscape();
    const Bytes saved = SavedFile();
    // positions[1] starts at byte 2 + 4 = 6 and positions[4] at 2 + 16 = 18.
    EXPECT_EQ(saved.substr(6, 4), Hex({0xFF, 0xFF, 0xFF, 0xFF}));  // saved back as -1
    EXPECT_EQ(saved.substr(18, 4), Hex({0, 0, 0, 0}));
}

TEST_F(Settings, LongNamesTakeTheLongerPrefixes) {
    // 254 fits the one-byte length; 255 needs FF and a 16-bit length; 70000 needs FF, then FF FF
    // and a 32-bit length, 0x11170, written 70 11 01 00.
    dlg.m_strQuarterSound = std::string(254, 'q');
    dlg.m_strHalfHourSound = std::string(255, 'h');
    dlg.m_strHourlySound = std::string(70000, 'o');
    OpenAt(10, 7, 30);
    host.PressEscape();
    const Bytes saved = SavedFile();
    EXPECT_EQ(saved.substr(46, 1), Hex({0xFE}));
    // The half-hour name starts after 1 + 254 bytes, and the hourly name after a further 3 + 255.
    EXPECT_EQ(saved.substr(46 + 1 + 254, 3), Hex({0xFF, 0xFF, 0x00}));
    EXPECT_EQ(saved.substr(46 + 1 + 254 + 3 + 255, 7), Hex({0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0}));
    CTimerDlg again;
    host.Open(again);
    // A second window reads the 70000-byte name back from the file just saved.
    EXPECT_EQ(again.m_strHourlySound, std::string(70000, 'o'));
}

TEST_F(Settings, EveryLengthClassComesBackAtItsEdges) {
    const struct {
        std::size_t length;
        Bytes prefix;  // as written, by hand
    } cases[] = {
        {254, Hex({0xFE})},
        {255, Hex({0xFF, 0xFF, 0x00})},
        {65533, Hex({0xFF, 0xFD, 0xFF})},
        // 65,534 takes the 32-bit form, whose length reads like the wide marker.
        {65534, Hex({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'q');
        File file;
        file.maxRandom = 45;
        Bytes bytes = file.Encode();
        // The 6 bytes are one length byte and q.wav; the replacement shifts everything after it,
        // and the half-hour check confirms the reader skipped it correctly.
        bytes.replace(46, 6, c.prefix + name);  // the quarter sound, "q.wav" before
        WriteSettings(bytes);
        CTimerDlg first;
        host.Open(first);
        EXPECT_EQ(first.m_strQuarterSound, name);
        EXPECT_EQ(first.m_strHalfHourSound, "h.wav");  // read on from the right place
        EXPECT_EQ(first.m_nMaxRandomMins, 45);
        host.PressEscape();
        // Each length must be written back with the same prefix form given above.
        EXPECT_EQ(SavedFile(), bytes);  // written back the same way
    }
}

TEST_F(Settings, AWideNameIsReadAndWrittenBackNarrow) {
    File file;
    Bytes bytes = file.Encode();
    // Replace the quarter sound "q.wav" with the wide form of "Gong é.wav".
    const std::u16string wide = u"Gong \u00e9.wav";
    // FF FE FF marks the wide form; the next byte counts UTF-16 units, 10 here, and each unit
    // follows low byte first.
    Bytes encoded = Hex({0xFF, 0xFE, 0xFF, static_cast<int>(wide.size())});
    for (char16_t c : wide) {
        encoded += static_cast<char>(c & 0xFF);
        encoded += static_cast<char>(c >> 8);
    }
    bytes.replace(46, 6, encoded);
    WriteSettings(bytes);
    OpenAt(10, 7, 30);
    // In the program the name is UTF-8, so é takes the two bytes C3 A9.
    EXPECT_EQ(dlg.m_strQuarterSound, "Gong \xC3\xA9.wav");
    EXPECT_EQ(dlg.m_strHalfHourSound, "h.wav");  // read on from the right place
    host.PressEscape();
    // One length byte plus 10 one-byte characters, with é written as E9.
    EXPECT_EQ(SavedFile().substr(46, 11), Counted("Gong \xE9.wav"));  // in Windows-1252
}

// A name in the file's wide form: the marker, a length byte, UTF-16 units.
Bytes WideForm(const std::u16string& text) {
    // The count is a single byte, so this only fits texts of at most 255 units.
    Bytes out = Hex({0xFF, 0xFE, 0xFF, static_cast<int>(text.size())});
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST_F(Settings, NamesAreWindows1252InTheFileAndTheFoldersOwnNamesInTheProgram) {
    // The folder's names are UTF-8: "Éveil-€.wav" and a name Windows-1252
    // cannot hold, "禅.wav".
    const std::string eveil = "\xC3\x89veil-\xE2\x82\xAC.wav", zen = "\xE7\xA6\x85.wav";
    // Empty files in the test folder; whether a decoded name matches an existing file decides
    // between the readings in the cases below.
    dir.WriteFile(eveil, "");
    dir.WriteFile(zen, "");
    // The bytes C3 A9 ".wav" read as Windows-1252, and as UTF-8.
    const std::string windowsReading = "\xC3\x83\xC2\xA9.wav";
    dir.WriteFile(windowsReading, "");
    dir.WriteFile("\xC3\xA9.wav", "");
    struct Case {
        const char* what;
        Bytes inFile;
        std::string inProgram;
        Bytes written;
    };
    const Case cases[] = {
        {"Windows-1252, as Windows writes it", Counted("\xC9veil-\x80.wav"), eveil,
         Counted("\xC9veil-\x80.wav")},
        {"UTF-8 naming a file, as this program wrote it before",
         Counted("\xC3\x89veil-\xE2\x82\xAC.wav"), eveil, Counted("\xC9veil-\x80.wav")},
        {"naming one file as Windows-1252 and another as UTF-8: the Windows-1252 one",
         Counted("\xC3\xA9.wav"), windowsReading, Counted("\xC3\xA9.wav")},
        {"UTF-8 naming no file: Windows-1252 text, kept byte for byte",
         Counted("\xC3\xA9t\xC3\xA9.wav"), "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9.wav",
         Counted("\xC3\xA9t\xC3\xA9.wav")},
        {"wide, beyond Windows-1252, naming a file: kept wide", WideForm(u"\u7985.wav"), zen,
         WideForm(u"\u7985.wav")},
        {"wide, beyond Windows-1252, naming no file: '?' as Windows writes it",
         WideForm(u"\u7985 gone.wav"), "\xE7\xA6\x85 gone.wav", Counted("? gone.wav")},
        {"the undefined bytes of Windows-1252 come back as themselves",
         Counted("\x81\x8D\x8F\x90\x9D.wav"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D.wav",
         Counted("\x81\x8D\x8F\x90\x9D.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches only the quarter-sound field of File() and expects the rest unchanged
        // after the save.
        Bytes bytes = File().Encode();
        bytes.replace(46, 6, c.inFile);  // the quarter sound, "q.wav"
        WriteSettings(bytes);
        // Cleared so that a value left from the previous case cannot satisfy the check.
        dlg.m_strQuarterSound.clear();
        OpenAt(10, 7, 30);
        EXPECT_EQ(dlg.m_strQuarterSound, c.inProgram);
        EXPECT_EQ(dlg.m_strHalfHourSound, "h.wav");  // read on from the right place
        host.PressEscape();
        Bytes expected = File().Encode();
        expected.replace(46, 6, c.written);
        // The whole saved file is compared, so a wrong length prefix would show as well.
        EXPECT_EQ(SavedFile(), expected);
    }
}

TEST_F(Settings, AWindowsFileWithAccentedNamesRingsThemAndComesBackAfterOptions) {
    const std::string eveil = "\xC3\x89veil-\xE2\x82\xAC.wav",
                      cloche = "cloche \xC3\xA0 l'aube.wav";
    dir.WriteFile(eveil, "");
    dir.WriteFile(cloche, "");
    File file;
    // x and y take 2 bytes each, so 4 bytes at offset 46 are replaced by the two Windows-1252
    // counted names.
    file.quarter = "x", file.half = "y";  // replaced below by Windows-1252 bytes
    Bytes bytes = file.Encode();
    const Bytes quarter = Counted("\xC9veil-\x80.wav"), half = Counted("cloche \xE0 l'aube.wav");
    bytes.replace(46, 4, quarter + half);
    WriteSettings(bytes);
    // Starting at 10:14:58, 3000 ms later passes 10:15:00, and the quarter bell must play under
    // the folder's UTF-8 name.
    OpenAt(10, 14, 58);
    host.ExpectDialog([&](sim::SimHost& h, platform::Dialog& d) {
        // Each list shows the folder's names, the file's chosen.
        for (const auto& [id, name] :
             {std::pair{IDC_QUARTER_SOUND, eveil}, {IDC_HALF_HOUR_SOUND, cloche}}) {
            const auto& list = dynamic_cast<const platform::ComboBoxModel&>(*d.FindControl(id));
            // The selected entry must be the folder's UTF-8 name, not the file's Windows-1252
            // bytes.
            EXPECT_EQ(list.EntryText(list.Selection()), name);
        }
        h.Click(1);
    });
    host.Click(IDC_OPTIONS);
    host.Advance(3000);  // past 10:15:00
    ASSERT_FALSE(Bells().empty());
    EXPECT_EQ(Bells().back().name, eveil);
    host.PressEscape();
    // After Options, OK and the bell, the save still gives back the file's original bytes.
    EXPECT_EQ(SavedFile(), bytes);
}

TEST_F(Settings, AlarmCountsThatDisagreeDropTheIncompleteAlarms) {
    File file;
    file.times = {60, 120, 180};
    file.sounds = {"a.wav", "b.wav"};
    file.days = {1, 2, 3, 4};
    WriteSettings(file.Encode());
    OpenAt(10, 7, 30);
    // Only as many alarms as the shortest array, here the two sounds, are kept; the extra times
    // and day codes are dropped.
    EXPECT_EQ(dlg.m_alarmTimes, (std::vector<std::uint16_t>{60, 120}));
    EXPECT_EQ(dlg.m_alarmSounds, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(dlg.m_alarmDays, (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(Settings, HugeCountsAndLengthsAreTheEndOfTheData) {
    // The first 46 bytes: version, positions and the six ints, with customMed 50.
    const Bytes head = File().Encode().substr(0, 46);
    const Bytes cases[] = {
        head + Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + "abc",  // a 4 GB name
        head + Counted("q") + Counted("h") + Counted("o") + Hex({1, 0, 0, 0, 1, 0, 0, 0}) +
            Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + "xx",  // 2 G alarm times
        head + Counted("q") + Counted("h") + Counted("o") + Hex({1, 0, 0, 0, 1, 0, 0, 0}) +
            Hex({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0}),  // 2 G alarm sounds
    };
    // Each case ends in a count or length far beyond the bytes left; reading stops there, keeping
    // what came before and leaving the alarms empty.
    for (const Bytes& bytes : cases) {
        WriteSettings(bytes);
        CTimerDlg d;
        host.Open(d);
        EXPECT_EQ(d.m_nCustomMedMins, 50);  // read before the break
        EXPECT_TRUE(d.m_alarmTimes.empty() && d.m_alarmSounds.empty() && d.m_alarmDays.empty());
        host.PressEscape();
    }
}

TEST_F(Settings, ACheckValueOutsideZeroToTwoBecomesZero) {
    File file;
    // 7 is outside 0 to 2, so both the check box and the member read 0.
    file.clockBells = 7;
    WriteSettings(file.Encode());
    OpenAt(10, 7, 30);
    EXPECT_EQ(
        dynamic_cast<const platform::CheckBoxModel&>(*dlg.FindControl(IDC_CLOCK_BELLS)).Check(), 0);
    EXPECT_EQ(dlg.m_bClockBells, 0);
}

TEST_F(Settings, AFileHeldByAnotherProgramIsNeitherReadNorOverwritten) {
    const Bytes original = File().Encode();
    WriteSettings(original);
    // flock locks belong to the open file description, so this lock conflicts with any lock the
    // program takes through its own open, even in the same process.
    const int other = ::open((dir.Path() / kSettingsFileName).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    OpenAt(10, 7, 30);
    EXPECT_EQ(dlg.m_nCustomMedMins, 25);  // the defaults
    host.PressEscape();                   // and the save gives up at once
    ::close(other);
    EXPECT_EQ(SavedFile(), original);
}

TEST_F(Settings, ASaveThatFailsPartWayLeavesThePreviousFile) {
    const Bytes original = File().Encode();
    WriteSettings(original);
    OpenAt(10, 7, 30);
    // A 5000-byte name makes the new file far larger than the 200-byte limit.
    dlg.m_strHourlySound = std::string(5000, 'x');
    // A disk that fills up after 200 bytes.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 200;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; the limit and the handler are restored right after the save.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    host.PressEscape();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(SavedFile(), original);
    // The settings file must be the only entry left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), kSettingsFileName);  // no half-written leftovers
    }
}

TEST_F(Settings, ASettingsFileReachedThroughALinkStaysALinkAndItsTargetIsWritten) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool targetExists;
        bool chain;  // through a second link
    };
    // Each case starts from scratch: the old link and the target folder are removed and rebuilt.
    for (const Case& c :
         {Case{"a link to a file", true, false}, Case{"a link to a link to a file", true, true},
          Case{"a dangling link: its target is made", false, false},
          Case{"a chain ending nowhere", false, true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.Path() / "elsewhere");
        fs::remove(dir.Path() / kSettingsFileName);
        fs::create_directory(dir.Path() / "elsewhere");
        if (c.targetExists) {
            dir.WriteFile("elsewhere/real.2sx", DefaultFile());
        }
        if (c.chain) {
            // A relative link target resolves from the link's own folder, so real.2sx here means
            // elsewhere/real.2sx.
            fs::create_symlink("real.2sx", dir.Path() / "elsewhere" / "middle.2sx");
        }
        fs::create_symlink(c.chain ? "elsewhere/middle.2sx" : "elsewhere/real.2sx",
                           dir.Path() / kSettingsFileName);
        g_bClockBellPlayed = 0;
        CTimerDlg window;
        host.SetLocalTime(2026, 12, 11, 10, 7, 30);
        host.Open(window);
        // The click turns the clock bells on, and the window saves on Escape.
        host.Click(IDC_CLOCK_BELLS);
        host.PressEscape();
        EXPECT_TRUE(fs::is_symlink(dir.Path() / kSettingsFileName));
        ASSERT_TRUE(fs::is_regular_file(dir.Path() / "elsewhere" / "real.2sx"));
        // Byte 38 is the first byte of clockBells (2 + 20 + 16), and SavedFile reads it through
        // the link.
        EXPECT_EQ(SavedFile()[38], 1);  // the clock bells, saved through the link
    }
}

TEST_F(Settings, AReadOnlyFileIsNotReplaced) {
    const Bytes original = File().Encode();
    WriteSettings(original);
    const auto path = dir.Path() / kSettingsFileName;
    // Mode 0444 on the file; the program still reads it, and after a change the close leaves both
    // the bytes and the mode as they were.
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    OpenAt(10, 7, 30);
    EXPECT_EQ(dlg.m_nCustomMedMins, 50);  // read as usual
    host.Click(IDC_CLOCK_BELLS);
    host.PressEscape();
    EXPECT_EQ(SavedFile(), original);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
}

TEST_F(Settings, AReaderDoesNotKeepAnotherReaderOut) {
    WriteSettings(File().Encode());
    const int other = ::open((dir.Path() / kSettingsFileName).c_str(), O_RDONLY);
    // A shared lock held elsewhere does not stop the program's read.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    OpenAt(10, 7, 30);
    ::close(other);
    EXPECT_EQ(dlg.m_nCustomMedMins, 50);
}

TEST_F(Settings, AFifoOfThatNameHoldsUpNeitherStartNorClose) {
    // Opening a FIFO for reading blocks until a writer appears; the program must neither wait on
    // it nor replace it.
    ASSERT_EQ(::mkfifo((dir.Path() / kSettingsFileName).c_str(), 0600), 0);
    ::alarm(20);  // a blocked open would hang here: end the test instead
    OpenAt(10, 7, 30);
    EXPECT_EQ(dlg.m_nCustomMedMins, 25);  // the defaults
    host.PressEscape();
    ::alarm(0);
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Path() / kSettingsFileName));
}

// Runs f as an ordinary user when the tests run as root, so that the
// permissions of folders and files apply; true when f returned true.
bool AsOrdinaryUser(const std::function<bool()>& f) {
    // Not root, so the permission checks already apply and f runs here, in this process.
    if (::geteuid() != 0) {
        return f();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, since after giving up root the process can no longer change
        // it; exit code 2 on failure reads as false.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        ::_exit(f() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // f ran in the child, so only its effects on files reach this process; a child ended by a
    // signal counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Settings, AWritableFileInAFolderThatIsNotIsRewrittenInPlace) {
    const auto path = dir.Path() / kSettingsFileName;
    const Bytes original = File().Encode();
    WriteSettings(original);
    // A writable file in a read-only folder cannot be replaced by a new file, so it must be
    // rewritten where it is.
    std::filesystem::permissions(path, std::filesystem::perms(0666));
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0555));
    File longer;
    longer.hourly = std::string(300, 'x');
    File shorter;
    shorter.hourly = "h";

    // A disk that fills up: nothing is changed, and no byte is lost.
    EXPECT_FALSE(AsOrdinaryUser([&] {
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        // Room for only 10 bytes more than the original, while longer needs 286 more (303 for its
        // hourly name against 17), so the write fails and the original bytes must remain.
        small.rlim_cur = original.size() + 10;
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        return platform::ReplaceFileContents(kSettingsFileName, longer.Encode());
    }));
    EXPECT_EQ(SavedFile(), original);

    EXPECT_TRUE(AsOrdinaryUser(
        [&] { return platform::ReplaceFileContents(kSettingsFileName, longer.Encode()); }));
    EXPECT_EQ(SavedFile(), longer.Encode());
    EXPECT_TRUE(AsOrdinaryUser(
        [&] { return platform::ReplaceFileContents(kSettingsFileName, shorter.Encode()); }));
    // The shorter content must leave no tail of the longer one, so the file has to be cut to the
    // new size.
    EXPECT_EQ(SavedFile(), shorter.Encode());
    // Makes the folder writable again so it can be cleaned up.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0700));
}

}  // namespace
