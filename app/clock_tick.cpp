// The one timer handler, and the clock tick: the clock readout, the clock
// bells, the daily alarm bells and both remaining-time readouts.
#include "app/clock_state.h"
#include "platform/runtime.h"
#include "res/resource.h"

BOOL g_bClockBellPlayed = 0;
int g_nLastAlarmMinute = kNoAlarmMinute;

namespace {

bool DayMatches(std::uint16_t code, int weekday) {
    switch (code) {
        case 0:
            return true;
        case 8:
            return weekday >= 1 && weekday <= 5;
        case 9:
            return weekday == 6 || weekday == 0;
        default:
            return code > 9 || weekday == code - 1;
    }
}

}  // namespace

void CTimerDlg::OnTimer(unsigned id) {
    switch (id) {
        case TIMER_REMINDER:
            OnRemTimer(TIMER_REMINDER);
            break;
        case TIMER_MEDITATION:
            OnMedPeriodDone();
            break;
        case TIMER_MED_DELAY:
            OnMedDelayDone();
            break;
        case TIMER_REMINDER_SYNC:
            OnRemTimer(TIMER_REMINDER_SYNC);
            break;
        case TIMER_CLOCK_TICK:
            OnClockTick();
            break;
        default:
            break;
    }
}

void CTimerDlg::OnClockTick() {
    platform::Host& host = platform::CurrentHost();
    const std::int64_t time = host.Time();
    const platform::LocalTime now = host.ToLocal(time);
    EndQuietCaption(time);
    if (Seen()) {
        UpdateClockReadout(now);
    }

    // Clock bells, struck once at second 0 of their minute. The flag that holds
    // the reminder back is let go in the next minute even when the bells have
    // been switched off meanwhile, so reminders are never silenced for long.
    if (now.second == 0) {
        const std::string* sound = nullptr;
        const char* bell = "";
        if (now.minute == 0) {
            sound = &m_strHourlySound;
            bell = "Hourly bell";
        } else if (now.minute == 15 || now.minute == 45) {
            sound = &m_strQuarterSound;
            bell = "Quarter-hour bell";
        } else if (now.minute == 30) {
            sound = &m_strHalfHourSound;
            bell = "Half-hour bell";
        }
        if (sound == nullptr) {
            g_bClockBellPlayed = 0;
        } else if (m_bClockBells && !g_bClockBellPlayed) {
            if (!KeepQuiet()) {
                PlayBellByName(*sound, bell);
            }
            g_bClockBellPlayed = 1;
        }
    }

    // Daily alarm bells: the first entry that matches this minute rings once.
    const int minuteOfDay = now.hour * 60 + now.minute;
    if (m_bDailyAlarms) {
        for (std::size_t i = 0; i < m_alarmTimes.size(); ++i) {
            const bool matches = m_alarmTimes[i] == minuteOfDay && i < m_alarmDays.size() &&
                                 DayMatches(m_alarmDays[i], now.weekday);
            if (matches) {
                if (g_nLastAlarmMinute != m_alarmTimes[i]) {
                    if (!KeepQuiet()) {
                        PlayBellByName(i < m_alarmSounds.size() ? m_alarmSounds[i] : std::string(),
                                       "Daily alarm bell");
                    }
                    g_nLastAlarmMinute = m_alarmTimes[i];
                }
                break;
            }
            if (g_nLastAlarmMinute != minuteOfDay) {
                g_nLastAlarmMinute = kNoAlarmMinute;
            }
        }
    }
    // Once its minute is over, an alarm no longer holds the reminder back,
    // also when the alarms were switched off or emptied in that minute.
    if (g_nLastAlarmMinute != kNoAlarmMinute && g_nLastAlarmMinute != minuteOfDay) {
        g_nLastAlarmMinute = kNoAlarmMinute;
    }

    if (Seen()) {
        UpdateMedRemaining();
        UpdateRemRemaining();
    }
}

void CTimerDlg::UpdateClockReadout(const platform::LocalTime& now) {
    // Hour without a leading zero, minute and second with one.
    const char* marker = now.hour < 12 ? "A.M." : "P.M.";
    const int hour = now.hour == 0 ? 12 : (now.hour > 12 ? now.hour - 12 : now.hour);
    m_strClock = platform::Format("%d:%02d:%02d %s", hour, now.minute, now.second, marker);
    SetDlgItemText(IDC_CLOCK, m_strClock);
}

void CTimerDlg::OnSeenChange() {
    // Unseen, the readouts wait and the tick comes just after each second,
    // as the bells need; seen again, the readouts are right before it is drawn.
    SetTimer(TIMER_CLOCK_TICK, Seen() ? kClockTickMs : kUnseenClockTickMs,
             platform::TimerPhase::WallClock);
    if (Seen()) {
        platform::Host& host = platform::CurrentHost();
        UpdateClockReadout(host.ToLocal(host.Time()));
        UpdateMedRemaining();
        UpdateRemRemaining();
    }
}

namespace {

const char* BusyWords(platform::BusyReason reason) {
    switch (reason) {
        case platform::BusyReason::Call:
            return "in a call";
        case platform::BusyReason::FullScreen:
            return "full screen";
        case platform::BusyReason::DoNotDisturb:
            return "do not disturb";
        case platform::BusyReason::None:
            break;
    }
    return "";
}

}  // namespace

bool CTimerDlg::KeepQuiet() {
    if (!m_bQuietWhileBusy) {
        return false;
    }
    platform::Host& host = platform::CurrentHost();
    const std::int64_t now = host.Time();
    if (now != m_busyAskedAt) {
        m_busyReason = host.UserBusy();
        m_busyAskedAt = now;
    }
    const platform::BusyReason reason = m_busyReason;
    if (reason == platform::BusyReason::None) {
        return false;
    }
    // Dropped, not put off: the bell's own bookkeeping goes on as if it rang.
    m_quietMinuteEnd = (now / 60 + 1) * 60;
    SetCaption(Layout().caption + " (bell kept quiet: " + BusyWords(reason) + ")");
    return true;
}

void CTimerDlg::EndQuietCaption(std::int64_t now) {
    // Over with the minute, or at once when the wall clock is set back past it.
    if (m_quietMinuteEnd != 0 && (now >= m_quietMinuteEnd || now < m_quietMinuteEnd - 60)) {
        m_quietMinuteEnd = 0;
        SetCaption(Layout().caption);
    }
}
