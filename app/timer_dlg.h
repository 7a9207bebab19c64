// The main window: every setting, the meditation and reminder timers, the
// clock readout and its bells, and the daily alarm bells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"

namespace settings {
class Archive;
}

// Window timers of the main window.
inline constexpr unsigned TIMER_REMINDER = 1;
inline constexpr unsigned TIMER_MEDITATION = 2;
inline constexpr unsigned TIMER_MED_DELAY = 3;
inline constexpr unsigned TIMER_REMINDER_SYNC = 4;
inline constexpr unsigned TIMER_CLOCK_TICK = 5;

inline constexpr std::uint32_t kClockTickMs = 500;
// How long before a clock or daily alarm bell the host readies its sound.
inline constexpr std::int64_t kSoundLeadMs = 3000;
// The longest period a window timer takes, in whole seconds (about 24.8 days);
// longer periods are held to it rather than wrapped.
inline constexpr long long kMaxTimerSecs = 0x7FFFFFFF / 1000;
inline constexpr const char* kSettingsFileName = "selvantora.2sx";
inline constexpr const char* kInternalChime = "Internal Chime";
inline constexpr const char* kRandomSoundfile = "Random Soundfile";

// A 32-bit flag used as 0 or 1, as stored in the settings file.
using BOOL = std::int32_t;

class CTimerDlg : public platform::Dialog {
  public:
    CTimerDlg();
    ~CTimerDlg() override;

    // Time helpers and timer choices.
    void FillIntervalLists();
    void ReadTimerChoices();
    static int SecondsOfDay();
    static std::string FormatRemaining(int seconds);

    // Meditation timer.
    void OnMedStartStop();
    void StartMedPeriod();
    void OnMedDelayDone();
    void OnMedPeriodDone();
    void UpdateMedRemaining();

    // Reminder timer.
    void OnRemStartStop();
    void StartRemPeriod();
    void OnRemTimer(unsigned id);
    void UpdateRemRemaining();

    // Timer dispatch and the clock tick.
    void OnTimer(unsigned id);
    void OnClockTick();
    void OnSeenChange();
    void OnTimeChange();
    // Unseen, the tick sleeps until it has work (see NextUnseenTickMs).
    void ArmUnseenTick();
    // The wall-clock moment, in milliseconds, of the next turn of a minute
    // at which a clock bell or daily alarm bell can be due (or, not yet
    // readied, the sound's lead before it), or a bell's minute ends; none
    // when nothing can be.
    std::optional<std::int64_t> NextUnseenTickMs(std::int64_t nowMs) const;
    // Whether a clock bell or daily alarm bell can ring in this minute.
    bool BellCanRingIn(const platform::LocalTime& minute) const;
    // Asks the host to ready its sound when such a bell is due within the lead.
    void ReadySoundAhead(std::int64_t nowMs);
    // The minute (wall-clock ms) the sound was last readied for.
    std::int64_t m_soundReadiedFor = 0;
    void UpdateClockReadout(const platform::LocalTime& now);

    // Bells.
    void PlayStartBell();
    void PlayReminderBell();
    // The reminder's bell when its time comes: kept quiet while the user is busy.
    void RingReminder();
    void PlayEndBell();
    void PlayBellByName(const std::string& name, const std::string& bell);
    // Whether a bell falling due now keeps quiet because the user is busy;
    // if so, the caption tells why until that bell's minute is over.
    bool KeepQuiet();

    // Settings file.
    bool LoadSettings(const std::string& fileName);
    bool SaveSettings(const std::string& fileName);
    void Serialize(settings::Archive& archive);
    // Writes the file as soon as a change to what it stores is complete, so
    // that an end the window never sees (the display gone, a forced logoff)
    // loses nothing; unchanged, nothing is written.
    void SaveIfChanged();

    // Other windows.
    void OnOptions();
    void OnAbout();
    void OnHelpButton();

    // Fields, in declared order.
    platform::ComboBox m_cmbMedMinutes;
    platform::Button m_btnRemStart;
    platform::Button m_btnMedStart;
    platform::ComboBox m_cmbRemMinutes;
    platform::ComboBox m_cmbRemSound;
    platform::ComboBox m_cmbMedSound;
    platform::ComboBox m_cmbDelaySecs;
    std::string m_strMedRemaining;
    std::string m_strRemRemaining;
    std::string m_strClock;
    BOOL m_bClockBells = 0;
    BOOL m_bDailyAlarms = 0;
    int m_nMedRandomSound = 0;
    int m_nRemRandomSecs = 0;
    int m_nMaxRandomMins = 30;
    int m_nMedMinutes = 0;
    int m_nDelaySecs = 0;
    int m_nRemMinutes = 0;
    int m_nCustomMedMins = 25;
    int m_nCustomRemMins = 3;
    BOOL m_bAutoStartReminder = 0;
    int m_nRemStartSecs = 0;
    int m_nMedStartSecs = 0;
    int m_nRemSyncSecs = 0;
    BOOL m_bRemRunning = 0;
    BOOL m_bMedRunning = 0;
    BOOL m_bRemSyncing = 0;
    BOOL m_bMedDelaying = 0;
    BOOL m_bSyncToClock = 1;
    // Reminder, clock and alarm bells keep quiet while the user is busy.
    BOOL m_bQuietWhileBusy = 0;
    std::string m_strHourlySound = kInternalChime;
    std::string m_strHalfHourSound = kInternalChime;
    std::string m_strQuarterSound = kInternalChime;
    std::vector<std::string> m_alarmSounds;
    std::vector<std::uint16_t> m_alarmTimes;
    std::vector<std::uint16_t> m_alarmDays;
    std::uint16_t m_nFileVersion = 0;
    int m_hIcon;

  protected:
    void DoDataExchange(platform::DataExchange& exchange) override;
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    static std::uint32_t TimerPeriodMs(long long seconds);
    // A period's start, from one reading of both clocks: returns its time of
    // day and sets `secondTick` to the timers' clock where that wall-clock
    // second began.
    static int NoteStart(std::int64_t& secondTick);
    // Whole seconds on the clock the window timers run on since `secondTick`:
    // a readout so counted turns together with the clock readout, yet says
    // when its timer will really fire however the wall clock is set later or
    // the machine sleeps.
    static long long SecondsSince(std::int64_t secondTick);
    // The lengths of the current periods as their timers are armed.
    long long MedPeriodSecs() const;
    void KeepAwakeWhileMeditating();
    // While a meditation or reminder runs, its bells may ring at any moment.
    void HoldSoundWhileTimersRun();
    bool TimersRun() const;
    long long RemPeriodSecs() const;
    int RandomRemSecs() const;

    // Where the kept-quiet bell's minute ends on the wall clock; 0 for none.
    std::int64_t m_quietMinuteEnd = 0;
    // The last answer, for bells due in the same second: asked once.
    std::int64_t m_busyAskedAt = -1;
    platform::BusyReason m_busyReason = platform::BusyReason::None;
    void EndQuietCaption(std::int64_t now);

    // The file's bytes as this run last wrote them, or would have at start.
    std::string m_savedBytes;
    std::string SettingsBytes();

    std::int64_t m_medSecondTick = 0;
    std::int64_t m_remSecondTick = 0;

    void OnPaint();
    void OnDestroy();
    void OnClose();
    void OnMedSelChange();
    void OnRemSelChange();
    void OnChoiceChange();
};
