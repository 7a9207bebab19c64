/*
 * Sets up the main window: the constructor ties clicks, selection changes, timer, paint,
 * visibility and time-change events to handlers, and DoDataExchange ties controls and fields
 * together. OnInitDialog fills the interval, sound and delay lists, selects their starting
 * positions, seeds the random draw, starts the half-second clock tick, then loads the settings and
 * may start the reminder. A changed interval or delay stops a running timer of that kind before
 * the change is saved, and OnDestroy lets go of the wake and sound holds before writing the
 * settings.
 */
#include "app/timer_dlg.h"

#include "platform/runtime.h"
#include "res/resource.h"
#include "res/templates.h"
#include "sound/sound_list.h"

// The delay list goes to OnMedSelChange too, so changing the delay stops a meditation under way
// just as changing its length does.
CTimerDlg::CTimerDlg() : platform::Dialog(res::MainTemplate()), m_hIcon(IDI_MAIN) {
    OnEvent(Event::Click, IDC_MED_START, &CTimerDlg::OnMedStartStop);
    OnEvent(Event::Click, IDC_REM_START, &CTimerDlg::OnRemStartStop);
    OnTimerEvent(&CTimerDlg::OnTimer);
    OnEvent(Event::Click, IDC_ABOUT, &CTimerDlg::OnAbout);
    OnEvent(Event::Click, IDC_MED_TEST_SOUND, &CTimerDlg::PlayStartBell);
    OnEvent(Event::Click, IDC_HELP_BUTTON, &CTimerDlg::OnHelpButton);
    OnEvent(Event::Paint, platform::kNoId, &CTimerDlg::OnPaint);
    OnEvent(Event::Destroy, platform::kNoId, &CTimerDlg::OnDestroy);
    OnEvent(Event::Close, platform::kNoId, &CTimerDlg::OnClose);
    OnEvent(Event::Seen, platform::kNoId, &CTimerDlg::OnSeenChange);
    OnEvent(Event::TimeChange, platform::kNoId, &CTimerDlg::OnTimeChange);
    OnEvent(Event::SelectionChange, IDC_REM_SOUND, &CTimerDlg::OnChoiceChange);
    OnEvent(Event::SelectionChange, IDC_MED_SOUND, &CTimerDlg::OnChoiceChange);
    OnEvent(Event::SelectionChange, IDC_MED_MINUTES, &CTimerDlg::OnMedSelChange);
    OnEvent(Event::SelectionChange, IDC_REM_MINUTES, &CTimerDlg::OnRemSelChange);
    OnEvent(Event::Click, IDC_REM_TEST_SOUND, &CTimerDlg::PlayReminderBell);
    OnEvent(Event::SelectionChange, IDC_DELAY_SECS, &CTimerDlg::OnMedSelChange);
    OnEvent(Event::Click, IDC_OPTIONS, &CTimerDlg::OnOptions);
    OnEvent(Event::Click, IDC_CLOCK_BELLS, &CTimerDlg::OnChoiceChange);
    OnEvent(Event::Click, IDC_DAILY_ALARMS, &CTimerDlg::OnChoiceChange);
}

CTimerDlg::~CTimerDlg() = default;

void CTimerDlg::DoDataExchange(platform::DataExchange& dx) {
    dx.Control(IDC_MED_MINUTES, m_cmbMedMinutes);
    dx.Control(IDC_REM_START, m_btnRemStart);
    dx.Control(IDC_MED_START, m_btnMedStart);
    dx.Control(IDC_REM_MINUTES, m_cmbRemMinutes);
    dx.Control(IDC_REM_SOUND, m_cmbRemSound);
    dx.Control(IDC_MED_SOUND, m_cmbMedSound);
    dx.Control(IDC_DELAY_SECS, m_cmbDelaySecs);
    dx.Text(IDC_MED_REMAINING, m_strMedRemaining);
    dx.Text(IDC_REM_REMAINING, m_strRemRemaining);
    dx.Text(IDC_CLOCK, m_strClock);
    // The two check boxes reach m_bClockBells and m_bDailyAlarms only when UpdateData(true) runs,
    // as OnChoiceChange does on every click.
    dx.Check(IDC_CLOCK_BELLS, m_bClockBells);
    dx.Check(IDC_DAILY_ALARMS, m_bDailyAlarms);
}

bool CTimerDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    FillIntervalLists();
    // Positions 3 and 4 are the lists' "20" and "30"; they match the default positions
    // ReadTimerChoices falls back on.
    m_cmbRemMinutes->Select(3);
    m_cmbMedMinutes->Select(4);

    sound::FillSoundList(*m_cmbRemSound, true);
    sound::FillSoundList(*m_cmbMedSound, true);
    m_cmbRemSound->SelectPrefix(kInternalChime);
    m_cmbMedSound->SelectPrefix(kInternalChime);

    for (const char* secs : {"0", "5", "10", "15", "20", "30", "60"}) {
        m_cmbDelaySecs->Add(secs);
    }
    m_cmbDelaySecs->Select(1);

    // No timer runs yet, so TimersRun answers false until a start.
    m_bMedRunning = 0;
    m_bRemRunning = 0;
    m_bRemSyncing = 0;
    m_bMedDelaying = 0;

    // Seeded before anything can draw: a random reminder draws when it starts.
    platform::srand(static_cast<std::uint32_t>(SecondsOfDay()));
    // On the wall clock's half seconds, so that the readout turns and the
    // clock bells ring just after the second they belong to.
    SetTimer(TIMER_CLOCK_TICK, kClockTickMs, platform::TimerPhase::WallClock);

    LoadSettings(kSettingsFileName);
    // Taken right after loading, so SaveIfChanged writes nothing until a setting really differs
    // from the file.
    m_savedBytes = SettingsBytes();
    ReadTimerChoices();
    if (m_bAutoStartReminder) {
        OnRemStartStop();
    }
    return true;
}

void CTimerDlg::OnOK() {
    // Enter in the main window does nothing.
}

void CTimerDlg::OnPaint() {
    const platform::PaintContext* paint = CurrentPaint();
    if (paint == nullptr || !paint->minimized) {
        return;  // the front end paints the controls itself
    }
    // Centres the icon; for example a 33-wide client and a 16-wide icon give (33 - 16 + 1) / 2 =
    // 9.
    const int x = (paint->clientWidth - paint->iconWidth + 1) / 2;
    const int y = (paint->clientHeight - paint->iconHeight + 1) / 2;
    platform::CurrentHost().DrawIcon(*this, x, y);
}

void CTimerDlg::OnDestroy() {
    // Let go here, so neither the wake request nor the sound hold outlives the window.
    platform::CurrentHost().KeepSystemAwake(false);
    platform::CurrentHost().HoldSound(false);
    SaveSettings(kSettingsFileName);
}

void CTimerDlg::OnClose() {
    DefaultClose();
}

void CTimerDlg::OnMedSelChange() {
    // Stopping also drops the running display; the new choice is read by ReadTimerChoices at the
    // next start.
    if (m_bMedRunning || m_bMedDelaying) {
        OnMedStartStop();
    }
    UpdateData(true);
    SaveIfChanged();
}

void CTimerDlg::OnRemSelChange() {
    if (m_bRemRunning || m_bRemSyncing) {
        OnRemStartStop();
    }
    UpdateData(true);
    SaveIfChanged();
}

void CTimerDlg::OnChoiceChange() {
    UpdateData(true);
    SaveIfChanged();
    // A clock-bell or alarm switch changes when a sleeping tick must wake next.
    if (!Seen()) {
        ArmUnseenTick();
    }
}
