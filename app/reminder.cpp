// The reminder timer: a bell again and again at a fixed, random or
// clock-aligned interval.
#include "app/timer_dlg.h"

#include <algorithm>

#include "app/clock_state.h"
#include "platform/runtime.h"
#include "res/resource.h"

namespace {
constexpr int kRandom = -1;
}

void CTimerDlg::OnRemStartStop() {
    ReadTimerChoices();
    if (m_bRemRunning || m_bRemSyncing) {
        KillTimer(TIMER_REMINDER);
        KillTimer(TIMER_REMINDER_SYNC);
        m_btnRemStart->SetText("Start");
        m_bRemRunning = 0;
        m_bRemSyncing = 0;
        m_strRemRemaining.clear();
        SetDlgItemText(IDC_REM_REMAINING, m_strRemRemaining);
        HoldSoundWhileTimersRun();
        return;
    }
    const int now = SecondsOfDay();
    if (m_nRemMinutes == kRandom) {
        RingReminder();
        StartRemPeriod();
    } else if (m_nRemMinutes > 0) {
        // The first period ends at the next multiple of the interval counted
        // from midnight, or after a whole interval when not synchronised.
        const long long interval = 60LL * m_nRemMinutes;
        const long long first = m_bSyncToClock ? interval - now % interval : interval;
        m_nRemSyncSecs = static_cast<int>(std::min<long long>(first, kMaxTimerSecs));
        SetTimer(TIMER_REMINDER_SYNC, TimerPeriodMs(m_nRemSyncSecs));
        m_bRemSyncing = 1;
        m_nRemStartSecs = NoteStart(m_remSecondTick);
    }
    // An interval of 0, or a custom one that reads as negative, arms nothing.
    m_btnRemStart->SetText("Stop");
    HoldSoundWhileTimersRun();
}

void CTimerDlg::StartRemPeriod() {
    if (m_nRemMinutes == kRandom) {
        m_nRemRandomSecs = RandomRemSecs();
    }
    const long long period = RemPeriodSecs();
    if (period <= 0) {
        return;
    }
    SetTimer(TIMER_REMINDER, TimerPeriodMs(period));
    m_nRemStartSecs = NoteStart(m_remSecondTick);
    m_bRemRunning = 1;
}

int CTimerDlg::RandomRemSecs() const {
    // The maximum in seconds is a 32-bit product and wraps as one: a maximum
    // of the smallest integer gives 0, of the largest -60.
    const auto maxSecs =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nMaxRandomMins) * 60u);
    // The draw lies between 0 and maxSecs, so the rest stays within 32 bits.
    int n = static_cast<int>(platform::RandomDraw(platform::rand(), maxSecs)) + 1;
    if (n < 30) {
        n += 30;
    }
    return n;
}

void CTimerDlg::OnRemTimer(unsigned id) {
    if (id == TIMER_REMINDER_SYNC) {
        KillTimer(TIMER_REMINDER_SYNC);  // m_bRemSyncing stays set
    }
    KillTimer(TIMER_REMINDER);
    StartRemPeriod();
    if (g_nLastAlarmMinute == kNoAlarmMinute && !g_bClockBellPlayed) {
        RingReminder();
    }
}

void CTimerDlg::UpdateRemRemaining() {
    if (m_bRemSyncing) {
        const long long left = m_nRemSyncSecs - SecondsSince(m_remSecondTick);
        m_strRemRemaining = FormatRemaining(static_cast<int>(left));
        SetDlgItemText(IDC_REM_REMAINING, m_strRemRemaining);
    }
    if (m_bRemRunning) {
        const long long left = RemPeriodSecs() - SecondsSince(m_remSecondTick);
        m_strRemRemaining = FormatRemaining(static_cast<int>(left));
        SetDlgItemText(IDC_REM_REMAINING, m_strRemRemaining);
    }
}

long long CTimerDlg::RemPeriodSecs() const {
    const long long secs = m_nRemMinutes == kRandom ? m_nRemRandomSecs : 60LL * m_nRemMinutes;
    return std::min(secs, kMaxTimerSecs);
}
