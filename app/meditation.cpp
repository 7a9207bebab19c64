// The meditation timer: an optional delay, one strike to begin, three to end.
#include "app/timer_dlg.h"

#include <algorithm>

#include "res/resource.h"

void CTimerDlg::OnMedStartStop() {
    ReadTimerChoices();
    if (m_bMedRunning || m_bMedDelaying) {
        KillTimer(TIMER_MED_DELAY);
        KillTimer(TIMER_MEDITATION);
        m_btnMedStart->SetText("Start");
        m_bMedRunning = 0;
        m_bMedDelaying = 0;
        m_strMedRemaining.clear();
        SetDlgItemText(IDC_MED_REMAINING, m_strMedRemaining);
        KeepAwakeWhileMeditating();
        HoldSoundWhileTimersRun();
        return;
    }
    if (m_nDelaySecs > 0) {
        SetTimer(TIMER_MED_DELAY, TimerPeriodMs(m_nDelaySecs));
        m_bMedDelaying = 1;
    } else {
        PlayStartBell();
        StartMedPeriod();
        m_bMedDelaying = 0;
    }
    m_btnMedStart->SetText("Stop");
    m_nMedStartSecs = NoteStart(m_medSecondTick);
    KeepAwakeWhileMeditating();
    HoldSoundWhileTimersRun();
}

void CTimerDlg::StartMedPeriod() {
    if (m_nMedMinutes <= 1) {
        return;  // no period under 2 minutes is ever armed
    }
    SetTimer(TIMER_MEDITATION, TimerPeriodMs(MedPeriodSecs()));
    m_nMedStartSecs = NoteStart(m_medSecondTick);
    m_bMedRunning = 1;
}

void CTimerDlg::OnMedDelayDone() {
    KillTimer(TIMER_MED_DELAY);
    StartMedPeriod();
    m_bMedDelaying = 0;
    KeepAwakeWhileMeditating();
    HoldSoundWhileTimersRun();
    PlayStartBell();
}

void CTimerDlg::OnMedPeriodDone() {
    KillTimer(TIMER_MEDITATION);
    OnMedStartStop();  // stops: the timer is idle before the bell sounds
    PlayEndBell();
}

void CTimerDlg::UpdateMedRemaining() {
    // Counted on the timers' own clock, from the turn of the start's second:
    // it turns with the clock readout, and stays right past local midnight
    // and when the wall clock is set.
    const long long elapsed = SecondsSince(m_medSecondTick);
    if (m_bMedDelaying) {
        const long long seconds = m_nDelaySecs + MedPeriodSecs() - elapsed;
        m_strMedRemaining = FormatRemaining(static_cast<int>(seconds));
        SetDlgItemText(IDC_MED_REMAINING, m_strMedRemaining);
    }
    if (m_bMedRunning) {
        const long long seconds = MedPeriodSecs() - elapsed;
        m_strMedRemaining = FormatRemaining(static_cast<int>(seconds));
        SetDlgItemText(IDC_MED_REMAINING, m_strMedRemaining);
    }
}

void CTimerDlg::KeepAwakeWhileMeditating() {
    // A machine that suspends itself mid-meditation would ring the end bell
    // only when woken. The reminder, clock and alarms run all day: not them.
    platform::CurrentHost().KeepSystemAwake(m_bMedDelaying || m_bMedRunning);
}

void CTimerDlg::HoldSoundWhileTimersRun() {
    platform::CurrentHost().HoldSound(TimersRun());
    if (!Seen()) {
        ArmUnseenTick();  // held, the sleeping tick needs no lead; let go, it does
    }
}

bool CTimerDlg::TimersRun() const {
    return m_bMedDelaying || m_bMedRunning || m_bRemRunning || m_bRemSyncing;
}

long long CTimerDlg::MedPeriodSecs() const {
    return std::min<long long>(60LL * m_nMedMinutes, kMaxTimerSecs);
}
