// The one timer handler, and the clock tick: the clock readout, the clock
// bells, the daily alarm bells and both remaining-time readouts.
#include <algorithm>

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

    ReadySoundAhead(host.TimeMs());
    if (Seen()) {
        UpdateMedRemaining();
        UpdateRemRemaining();
    } else {
        ArmUnseenTick();
    }
}

namespace {

std::int64_t NextMinuteMs(std::int64_t nowMs) {
    constexpr std::int64_t kMinuteMs = 60000;
    std::int64_t minute = nowMs / kMinuteMs * kMinuteMs;
    if (minute > nowMs) {
        minute -= kMinuteMs;  // before 1970: division rounds towards zero
    }
    return minute + kMinuteMs;
}

}  // namespace

bool CTimerDlg::BellCanRingIn(const platform::LocalTime& minute) const {
    if (m_bClockBells && minute.minute % 15 == 0) {
        return true;
    }
    if (!m_bDailyAlarms) {
        return false;
    }
    const int minuteOfDay = minute.hour * 60 + minute.minute;
    for (std::size_t i = 0; i < m_alarmTimes.size() && i < m_alarmDays.size(); ++i) {
        if (m_alarmTimes[i] == minuteOfDay && DayMatches(m_alarmDays[i], minute.weekday)) {
            return true;
        }
    }
    return false;
}

void CTimerDlg::ReadySoundAhead(std::int64_t nowMs) {
    const std::int64_t next = NextMinuteMs(nowMs);
    if (next - nowMs > kSoundLeadMs || next == m_soundReadiedFor) {
        return;
    }
    platform::Host& host = platform::CurrentHost();
    if (BellCanRingIn(host.ToLocal(next / 1000))) {
        m_soundReadiedFor = next;
        host.ReadySound();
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
    // Unseen, the readouts wait and the tick sleeps until a bell needs it;
    // seen again, the readouts are right before the window is drawn.
    if (!Seen()) {
        ArmUnseenTick();
        return;
    }
    SetTimer(TIMER_CLOCK_TICK, kClockTickMs, platform::TimerPhase::WallClock);
    platform::Host& host = platform::CurrentHost();
    UpdateClockReadout(host.ToLocal(host.Time()));
    UpdateMedRemaining();
    UpdateRemRemaining();
}

void CTimerDlg::OnTimeChange() {
    // A minute readied for may come again, or a bell now be only seconds away.
    m_soundReadiedFor = 0;
    ReadySoundAhead(platform::CurrentHost().TimeMs());
    // Seen, the half-second tick finds the new clock at its next turn.
    if (!Seen()) {
        ArmUnseenTick();
    }
}

void CTimerDlg::ArmUnseenTick() {
    platform::Host& host = platform::CurrentHost();
    const std::int64_t now = host.TimeMs();
    const std::optional<std::int64_t> next = NextUnseenTickMs(now);
    if (!next) {
        KillTimer(TIMER_CLOCK_TICK);
        return;
    }
    // On the timers' own clock, which a slewed wall clock may outrun a
    // little: a tick a moment early finds the minute still to come and
    // sleeps the rest of the way.
    SetTimer(TIMER_CLOCK_TICK, static_cast<std::uint32_t>(std::max<std::int64_t>(*next - now, 1)));
}

std::optional<std::int64_t> CTimerDlg::NextUnseenTickMs(std::int64_t nowMs) const {
    constexpr std::int64_t kMinuteMs = 60000;
    platform::Host& host = platform::CurrentHost();
    // The bell's minute, or first the sound's lead before it, unless a
    // running timer holds the sound ready anyway.
    const bool held = TimersRun();
    const auto wakeFor = [&](std::int64_t minute) {
        const bool lead = !held && minute - kSoundLeadMs > nowMs && minute != m_soundReadiedFor &&
                          BellCanRingIn(host.ToLocal(minute / 1000));
        return lead ? minute - kSoundLeadMs : minute;
    };
    std::int64_t minute = NextMinuteMs(nowMs);
    // A bell's minute ends: the reminder is let go, the caption's reason goes.
    if (g_bClockBellPlayed || g_nLastAlarmMinute != kNoAlarmMinute || m_quietMinuteEnd != 0) {
        return wakeFor(minute);
    }
    const bool alarms = m_bDailyAlarms && !m_alarmTimes.empty();
    if (!m_bClockBells && !alarms) {
        return std::nullopt;
    }
    // Minute by minute in local time, so a change of daylight saving time is right.
    for (int i = 0; i <= 25 * 60; ++i, minute += kMinuteMs) {
        if (BellCanRingIn(host.ToLocal(minute / 1000))) {
            return wakeFor(minute);
        }
    }
    return minute;  // nothing within a day: look again then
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
    if (!Seen()) {
        ArmUnseenTick();  // to take the reason away as the minute ends
    }
    return true;
}

void CTimerDlg::EndQuietCaption(std::int64_t now) {
    // Over with the minute, or at once when the wall clock is set back past it.
    if (m_quietMinuteEnd != 0 && (now >= m_quietMinuteEnd || now < m_quietMinuteEnd - 60)) {
        m_quietMinuteEnd = 0;
        SetCaption(Layout().caption);
    }
}
