// The interval lists and the time helpers both timers share.
#include "app/timer_dlg.h"

#include <algorithm>

#include "platform/runtime.h"

namespace {

// Thirteen entries with "Random" at index 12; FillIntervalLists appends the custom interval after
// them, so that one sits at index 13.
constexpr const char* kRemMinutes[] = {"5",  "10",  "15",  "20",  "30",  "40",    "45",
                                       "60", "120", "180", "240", "360", "Random"};
constexpr const char* kMedMinutes[] = {"5",  "10", "15", "20",  "30",  "40", "45",
                                       "60", "75", "90", "120", "360", "480"};
// Must stay the index of "Random" in kRemMinutes: an entry added before it would make
// ReadTimerChoices read a fixed interval as random.
constexpr int kRandomPosition = 12;

// Where each list starts; a list left with no selection (only a damaged
// settings file can do that) is read as if it were there.
constexpr int kDefaultMedMinutesPosition = 4;
// Position 1 of the delay list OnInitDialog fills is "5" seconds; the reminder's position 3 is
// "20" and the meditation's position 4 is "30", the same positions OnInitDialog selects.
constexpr int kDefaultDelayPosition = 1;
constexpr int kDefaultRemMinutesPosition = 3;

// Example: 13:05:07 local gives 7 + 60 * (5 + 60 * 13) = 47107.
int SecondsOfDayAt(std::int64_t time) {
    const platform::LocalTime local = platform::CurrentHost().ToLocal(time);
    return local.second + 60 * (local.minute + 60 * local.hour);
}

// A list with nothing selected reports -1, which falls back to the given position.
int SelectionOr(const platform::ComboBoxModel& list, int fallback) {
    const int selection = list.Selection();
    return selection >= 0 ? selection : fallback;
}

void ReadNumber(const platform::ComboBoxModel& list, int fallbackPosition, int& value) {
    platform::ScanInt(list.EntryText(SelectionOr(list, fallbackPosition)), value);
}

}  // namespace

// Both lists are rebuilt from empty, so callers select a position again afterwards, as
// OnInitDialog and OnOptions do.
void CTimerDlg::FillIntervalLists() {
    const std::string customRem = platform::Format("%d", m_nCustomRemMins);
    m_cmbRemMinutes->Clear();
    for (const char* entry : kRemMinutes) {
        m_cmbRemMinutes->Add(entry);
    }
    m_cmbRemMinutes->Add(customRem);

    const std::string customMed = platform::Format("%d", m_nCustomMedMins);
    m_cmbMedMinutes->Clear();
    for (const char* entry : kMedMinutes) {
        m_cmbMedMinutes->Add(entry);
    }
    m_cmbMedMinutes->Add(customMed);
}

// UpdateData(true) first, so the lists' selections are current; the random entry becomes -1, the
// reminder's kRandom.
void CTimerDlg::ReadTimerChoices() {
    UpdateData(true);
    ReadNumber(*m_cmbMedMinutes, kDefaultMedMinutesPosition, m_nMedMinutes);
    ReadNumber(*m_cmbDelaySecs, kDefaultDelayPosition, m_nDelaySecs);
    if (SelectionOr(*m_cmbRemMinutes, kDefaultRemMinutesPosition) == kRandomPosition) {
        m_nRemMinutes = -1;
    } else {
        ReadNumber(*m_cmbRemMinutes, kDefaultRemMinutesPosition, m_nRemMinutes);
    }
}

int CTimerDlg::SecondsOfDay() {
    return SecondsOfDayAt(platform::CurrentHost().Time());
}

// The modulus stays in 0..999 even before 1970. Example: wallMs ending in 12345 gives intoSecond
// 345, so secondTick lies 345 ms back on the tick clock and SecondsSince turns on the wall clock's
// whole seconds.
int CTimerDlg::NoteStart(std::int64_t& secondTick) {
    platform::Host& host = platform::CurrentHost();
    const std::int64_t tick = host.TickCount();
    const std::int64_t wallMs = host.TimeMs();
    const std::int64_t intoSecond = (wallMs % 1000 + 1000) % 1000;
    secondTick = tick - intoSecond;
    return SecondsOfDayAt((wallMs - intoSecond) / 1000);
}

// Negative periods become 0; the largest, 2147483 s, gives 2147483000 ms, which still fits.
std::uint32_t CTimerDlg::TimerPeriodMs(long long seconds) {
    return static_cast<std::uint32_t>(std::clamp<long long>(seconds, 0, kMaxTimerSecs) * 1000);
}

long long CTimerDlg::SecondsSince(std::int64_t secondTick) {
    return (platform::CurrentHost().TickCount() - secondTick) / 1000;
}

// Example: 125 gives "2 mins. 5 secs."; 60 gives "1 min. 0 secs.".
std::string CTimerDlg::FormatRemaining(int seconds) {
    const int minutes = seconds / 60;
    const int rest = seconds - 60 * minutes;
    return minutes == 1 ? platform::Format("%d min. %d secs.", minutes, rest)
                        : platform::Format("%d mins. %d secs.", minutes, rest);
}
