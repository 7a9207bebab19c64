/*
 * Edits the clock-bell sounds, the daily alarm list, the custom and random intervals, and the
 * start-up and quiet switches. CTimerDlg::OnOptions copies its settings into the dialog, runs it
 * modally and, only on OK, copies them back, rebuilds the interval lists at their old positions,
 * re-arms a sleeping clock tick, saves, and then sets the start-at-login entry. Alarms live in two
 * list boxes whose row i belongs together, time and days in one and sound in the other; every add,
 * delete and selection keeps both in step. OnOK parses each time row back into a minute of the day
 * and a day code.
 */
#include "dialogs/options_dlg.h"

#include "app/timer_dlg.h"

#include "dialogs/add_alarm_dlg.h"
#include "dialogs/alarm_text.h"
#include "platform/host.h"
#include "res/resource.h"
#include "res/templates.h"
#include "sound/sound_list.h"

COptionsDlg::COptionsDlg() : platform::Dialog(res::OptionsTemplate()) {
    OnEvent(Event::Click, IDC_ADD_ALARM, &COptionsDlg::OnAddAlarmBell);
    OnEvent(Event::Click, IDC_DELETE_ALARM, &COptionsDlg::OnDeleteAlarm);
    OnEvent(Event::SelectionChange, IDC_ALARM_TIMES, &COptionsDlg::OnTimeListSelChange);
    OnEvent(Event::SelectionChange, IDC_ALARM_SOUNDS, &COptionsDlg::OnSoundListSelChange);
}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::DoDataExchange(platform::DataExchange& dx) {
    dx.Control(IDC_ALARM_SOUNDS, m_lstAlarmSounds);
    dx.Control(IDC_ALARM_TIMES, m_lstAlarmTimes);
    dx.Control(IDC_QUARTER_SOUND, m_cmbQuarterSound);
    dx.Control(IDC_HOURLY_SOUND, m_cmbHourlySound);
    dx.Control(IDC_HALF_HOUR_SOUND, m_cmbHalfHourSound);
    dx.Check(IDC_AUTO_START, m_bAutoStartReminder);
    dx.Number(IDC_CUSTOM_REM, m_nCustomRemMins);
    dx.Number(IDC_CUSTOM_MED, m_nCustomMedMins);
    dx.Number(IDC_MAX_RANDOM, m_nMaxRandomMins);
    dx.Check(IDC_SYNC_TO_CLOCK, m_bSyncToClock);
    dx.Check(IDC_START_AT_LOGIN, m_bStartAtLogin);
    dx.Check(IDC_QUIET_WHILE_BUSY, m_bQuietWhileBusy);
}

bool COptionsDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    // The selection is by name prefix, so a stored sound name picks its entry in the freshly
    // filled list.
    sound::FillSoundList(*m_cmbHalfHourSound, true);
    m_cmbHalfHourSound->SelectPrefix(m_strHalfHourSound);
    sound::FillSoundList(*m_cmbHourlySound, true);
    m_cmbHourlySound->SelectPrefix(m_strHourlySound);
    sound::FillSoundList(*m_cmbQuarterSound, true);
    m_cmbQuarterSound->Select(0);
    m_cmbQuarterSound->SelectPrefix(m_strQuarterSound);
    // Each alarm adds one row to each list, so row i of both lists stands for entry i.
    for (std::size_t i = 0; i < m_alarmTimes.size(); ++i) {
        m_lstAlarmTimes->Add(FormatAlarmEntry(m_alarmTimes[i], m_alarmDays[i]));
        m_lstAlarmSounds->Add(m_alarmSounds[i]);
    }
    return true;
}

// UpdateData(false) writes every member back into its bound control; the texts and ticks read just
// before are put back afterwards, so typing not yet accepted survives a list change.
void COptionsDlg::RefreshKeepingEdits() {
    // What the fields and boxes hold now is what the user means; the members
    // may be older (copied in at opening, or read before a refused OK).
    std::vector<std::pair<platform::Control*, std::string>> typed;
    for (int id : {IDC_CUSTOM_MED, IDC_CUSTOM_REM, IDC_MAX_RANDOM}) {
        typed.emplace_back(FindControl(id), FindControl(id)->Text());
    }
    std::vector<std::pair<platform::CheckBoxModel*, int>> ticked;
    for (int id : {IDC_AUTO_START, IDC_SYNC_TO_CLOCK, IDC_START_AT_LOGIN, IDC_QUIET_WHILE_BUSY}) {
        auto* box = dynamic_cast<platform::CheckBoxModel*>(FindControl(id));
        ticked.emplace_back(box, box->Check());
    }
    UpdateData(false);
    for (auto& [control, text] : typed) {
        control->SetText(text);
    }
    for (auto& [box, check] : ticked) {
        box->SetCheck(check);
    }
}

// Rows are added in pairs only on OK, so the lists keep the same length.
void COptionsDlg::OnAddAlarmBell() {
    CAddAlarmDlg add;
    if (add.DoModal() == platform::kIdOk) {
        m_lstAlarmTimes->Add(add.m_strAlarmText);
        m_lstAlarmSounds->Add(add.m_strAlarmSound);
    }
    RefreshKeepingEdits();
}

// The sounds list follows the times list's selection, so a delete removes the same row from both;
// with nothing selected (-1) only the message shows.
void COptionsDlg::OnDeleteAlarm() {
    const int selected = m_lstAlarmTimes->Selection();
    m_lstAlarmSounds->Select(selected);
    if (selected == -1) {
        MessageBox("Please select an item from the list to delete.", "Selection Error");
    } else {
        m_lstAlarmTimes->Delete(selected);
        m_lstAlarmSounds->Delete(selected);
    }
    RefreshKeepingEdits();
}

// Selecting in either list selects the same row in the other.
void COptionsDlg::OnTimeListSelChange() {
    m_lstAlarmSounds->Select(m_lstAlarmTimes->Selection());
}

void COptionsDlg::OnSoundListSelChange() {
    m_lstAlarmTimes->Select(m_lstAlarmSounds->Selection());
}

// A sound list with no selection keeps the name it had.
void COptionsDlg::OnOK() {
    const std::pair<platform::ComboBox*, std::string*> names[] = {
        {&m_cmbHourlySound, &m_strHourlySound},
        {&m_cmbHalfHourSound, &m_strHalfHourSound},
        {&m_cmbQuarterSound, &m_strQuarterSound},
    };
    for (const auto& [list, name] : names) {
        if ((*list)->Selection() >= 0) {
            *name = (*list)->EntryText((*list)->Selection());
        }
    }
    // Rebuilt from the rows, all three vectors grow together and stay equally long; the day and
    // minute come back out of the row text written by the add dialog.
    m_alarmDays.clear();
    m_alarmTimes.clear();
    m_alarmSounds.clear();
    for (int i = 0; i < m_lstAlarmTimes->Count(); ++i) {
        const std::string entry = m_lstAlarmTimes->LineText(i);
        m_alarmTimes.push_back(static_cast<std::uint16_t>(ParseAlarmMinute(entry)));
        m_alarmDays.push_back(ParseAlarmDay(entry));
        m_alarmSounds.push_back(m_lstAlarmSounds->LineText(i));
    }
    // Runs after the members are filled from the lists.
    platform::Dialog::OnOK();
}

// Every setting goes into the dialog before it opens; a cancel leaves the main window's settings
// as they were.
void CTimerDlg::OnOptions() {
    COptionsDlg options;
    options.m_bAutoStartReminder = m_bAutoStartReminder;
    options.m_nCustomMedMins = static_cast<std::uint32_t>(m_nCustomMedMins);
    options.m_nCustomRemMins = static_cast<std::uint32_t>(m_nCustomRemMins);
    options.m_nMaxRandomMins = m_nMaxRandomMins;
    options.m_bSyncToClock = m_bSyncToClock;
    options.m_bQuietWhileBusy = m_bQuietWhileBusy;
    options.m_strHourlySound = m_strHourlySound;
    options.m_strHalfHourSound = m_strHalfHourSound;
    options.m_strQuarterSound = m_strQuarterSound;
    options.m_alarmDays = m_alarmDays;
    options.m_alarmTimes = m_alarmTimes;
    options.m_alarmSounds = m_alarmSounds;
    platform::Host& host = platform::CurrentHost();
    // Read from the host before the dialog opens, so the tick box shows the system's own state.
    const bool startsAtLogin = host.StartsAtLogin();
    options.m_bStartAtLogin = startsAtLogin;
    if (options.DoModal() != platform::kIdOk) {
        return;
    }
    m_bAutoStartReminder = options.m_bAutoStartReminder;
    m_nCustomMedMins = static_cast<std::int32_t>(options.m_nCustomMedMins);
    m_nCustomRemMins = static_cast<std::int32_t>(options.m_nCustomRemMins);
    m_nMaxRandomMins = options.m_nMaxRandomMins;
    m_bSyncToClock = options.m_bSyncToClock;
    m_bQuietWhileBusy = options.m_bQuietWhileBusy;
    // Kept before FillIntervalLists, which empties both lists.
    const int medPosition = m_cmbMedMinutes->Selection();
    const int remPosition = m_cmbRemMinutes->Selection();
    FillIntervalLists();
    // Selected by the program: no user's change, so nothing under way stops.
    m_cmbMedMinutes->Select(medPosition);
    m_cmbRemMinutes->Select(remPosition);
    m_strHourlySound = options.m_strHourlySound;
    m_strHalfHourSound = options.m_strHalfHourSound;
    m_strQuarterSound = options.m_strQuarterSound;
    m_alarmTimes = options.m_alarmTimes;
    m_alarmDays = options.m_alarmDays;
    m_alarmSounds = options.m_alarmSounds;
    if (!Seen()) {
        ArmUnseenTick();  // the bells it sleeps until may have changed
    }
    // Kept before any message below, which the display may not outlive.
    SaveIfChanged();
    // Written again whenever ticked: an entry left by a copy of the program
    // that has moved since then starts this one.
    const bool startAtLogin = options.m_bStartAtLogin != 0;
    // Skipped only when it is neither ticked now nor registered before; for example a registered
    // entry now unticked is removed with false.
    if ((startAtLogin || startsAtLogin) && !host.SetStartAtLogin(startAtLogin)) {
        MessageBox(startAtLogin ? "Selvantora could not be set to start when you log in."
                                : "Selvantora could not be kept from starting when you log in.",
                   platform::ApplicationTitle(), platform::MessageIcon::Exclamation);
    }
}
