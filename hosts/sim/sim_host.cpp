/*
 * Implements the test host on one virtual millisecond clock, nowMs_, which drives the window
 * timers; wallOffsetMs_ is added to it to give the wall clock the program reads. User actions
 * become timed inputs, and Pump runs them together with scheduled window events and due timers,
 * moving nowMs_ from one due moment to the next up to a limit. Dialogs sit on stack_: frames
 * pushed by Open are destroyed once their dialog ends, while RunModalLoop pushes a frame, runs the
 * next expected script and then removes it. Message boxes, sounds, documents and icon draws are
 * appended to log_, stamped in wall time.
 */
#include "hosts/sim/sim_host.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/runtime.h"

namespace sim {

namespace {

// Rounds toward minus infinity, where C++ division truncates toward zero. FloorDiv(-1, 1000) gives
// 0 - 1 = -1 rather than 0, so times before the epoch still fall in the right second and day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

SimHost::SimHost() {
    SetLocalTime(2026, 12, 11, 10, 7, 30);
    // The destructor clears this again, so only one host is current at a time.
    platform::SetCurrentHost(this);
}

SimHost::~SimHost() {
    // Close what the test left open, so destroy handlers run against this host.
    while (!stack_.empty()) {
        // Popped before Destroy, so if the dialog calls DialogGone while it is destroyed, the
        // stack no longer holds it.
        platform::Dialog* dialog = stack_.back().dialog;
        stack_.pop_back();
        dialog->Destroy();
    }
    platform::SetCurrentHost(nullptr);
}

void SimHost::SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day)}};
    // The local time is counted as if it were UTC, and ToLocal applies no zone either, so the two
    // round-trip exactly. For example, 10:07:30 adds 36450 seconds to the day's start.
    const std::int64_t seconds =
        date.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL + second;
    nowMs_ = seconds * 1000;
    // Setting the time restarts ElapsedMs and drops any earlier StepWallClock, so both clocks
    // agree again.
    originMs_ = nowMs_;
    wallOffsetMs_ = 0;
}

void SimHost::StepWallClock(std::int64_t ms) {
    wallOffsetMs_ += ms;
    // Iterates a copy, because TimeChanged may open or close dialogs and so change stack_.
    for (const Frame frame : std::vector<Frame>(stack_)) {
        frame.dialog->TimeChanged();
    }
}

void SimHost::Suspend(std::int64_t ms) {
    // The clock jumps first, so everything that fell due during the gap is found due at once when
    // Pump runs. Advance works differently: it stops at each due moment in turn.
    nowMs_ += ms;
    Pump(nowMs_);
}

std::string SimHost::TimeOfDay(std::int64_t atMs) {
    // msOfDay stays in 0..86399999 even for negative times. For example, 36450123 formats as
    // "10:07:30.123".
    const std::int64_t msOfDay = atMs - FloorDiv(atMs, 86400000) * 86400000;
    return platform::Format("%02d:%02d:%02d.%03d", static_cast<int>(msOfDay / 3600000),
                            static_cast<int>(msOfDay / 60000 % 60),
                            static_cast<int>(msOfDay / 1000 % 60),
                            static_cast<int>(msOfDay % 1000));
}

std::int64_t SimHost::Time() {
    // Floored, so -1 ms is second -1, not second 0.
    return FloorDiv(TimeMs(), 1000);
}

std::int64_t SimHost::TimeMs() {
    return nowMs_ + wallOffsetMs_;
}

std::int64_t SimHost::TickCount() {
    // Ignores StepWallClock, like a counter that the wall clock setting cannot move.
    return nowMs_;
}

platform::LocalTime SimHost::ToLocal(std::int64_t time) {
    using namespace std::chrono;
    // The floor keeps secondOfDay within 0..86399 for times before the epoch.
    const std::int64_t days = FloorDiv(time, 86400);
    const std::int64_t secondOfDay = time - days * 86400;
    const sys_days date{std::chrono::days{days}};
    const year_month_day ymd{date};
    platform::LocalTime local;
    local.year = static_cast<int>(ymd.year());
    local.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    local.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    local.hour = static_cast<int>(secondOfDay / 3600);
    local.minute = static_cast<int>(secondOfDay / 60 % 60);
    local.second = static_cast<int>(secondOfDay % 60);
    // c_encoding numbers the days with 0 for Sunday through 6 for Saturday.
    local.weekday = static_cast<int>(weekday{date}.c_encoding());
    return local;
}

void SimHost::Advance(std::int64_t ms) {
    // Pump always leaves the clock at nowMs_ + ms, even when nothing falls due.
    Pump(nowMs_ + ms);
}

void SimHost::AdvanceTo(int hour, int minute, int second) {
    const std::int64_t target = (hour * 3600LL + minute * 60LL + second) * 1000;
    const std::int64_t wallMs = nowMs_ + wallOffsetMs_;
    // Measured on the wall clock, so the target is a time the program would display. The offset is
    // constant while Advance runs, so both clocks move by the same wait.
    const std::int64_t msOfDay = wallMs - FloorDiv(wallMs, 86400000) * 86400000;
    std::int64_t wait = target - msOfDay;
    // A time already past today means tomorrow. At 10:07:30 with a target of 09:00:00, the wait is
    // -3810000 + 86400000. A target equal to now waits 0 and runs only what is already due.
    if (wait < 0) {
        wait += 86400000;
    }
    Advance(wait);
}

// --- The user ----------------------------------------------------------------

void SimHost::Post(std::int64_t atMs, std::function<void(platform::Dialog&)> action) {
    // order breaks ties, so inputs posted for the same moment run in the order they were posted.
    inputs_.push_back({atMs, inputOrder_++, std::move(action)});
}

void SimHost::Click(int id) {
    // Posted for now and pumped at once, so the click and anything due at this moment have run
    // before Click returns, without moving the clock.
    Post(nowMs_, [id](platform::Dialog& d) { d.UserClick(id); });
    Pump(nowMs_);
}

void SimHost::Select(int id, int index) {
    Post(nowMs_, [id, index](platform::Dialog& d) { d.UserSelect(id, index); });
    Pump(nowMs_);
}

void SimHost::SelectText(int id, const std::string& text) {
    // A control that exists but is not a combo box fails the cast and is reported as no list.
    auto* list = dynamic_cast<platform::ComboBoxModel*>(Top().FindControl(id));
    if (list == nullptr) {
        throw std::logic_error("no list " + std::to_string(id));
    }
    const auto& entries = list->Entries();
    const auto it = std::find(entries.begin(), entries.end(), text);
    if (it == entries.end()) {
        throw std::logic_error("list " + std::to_string(id) + " has no entry " + text);
    }
    // With duplicate entries, the first one matching the text is selected.
    Select(id, static_cast<int>(it - entries.begin()));
}

void SimHost::TypeText(int id, const std::string& text) {
    Post(nowMs_, [id, text](platform::Dialog& d) { d.UserEditText(id, text); });
    Pump(nowMs_);
}

void SimHost::PressEnter() {
    Post(nowMs_, [](platform::Dialog& d) { d.UserEnter(); });
    Pump(nowMs_);
}

void SimHost::PressEscape() {
    Post(nowMs_, [](platform::Dialog& d) { d.UserEscape(); });
    Pump(nowMs_);
}

void SimHost::CloseBox() {
    Post(nowMs_, [](platform::Dialog& d) { d.UserClose(); });
    Pump(nowMs_);
}

void SimHost::ClickAt(std::int64_t atMs, int id) {
    // Only queued. It runs when a later Advance or Suspend reaches atMs, on whichever dialog is on
    // top then.
    Post(atMs, [id](platform::Dialog& d) { d.UserClick(id); });
}

// --- The message loop ----------------------------------------------------------

void SimHost::Pump(std::int64_t untilMs) {
    // Each pass handles one thing and starts over, so inputs, timers or events that a handler adds
    // are seen at once. The order within a pass is window events, then input, then timers, then
    // held deliveries; only after that does the clock move.
    for (;;) {
        ApplyWindowEvents(nowMs_);
        // Input waiting in the queue comes before any timer.
        auto input =
            std::min_element(inputs_.begin(), inputs_.end(), [](const Input& a, const Input& b) {
                return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
            });
        if (input != inputs_.end() && input->atMs <= nowMs_) {
            // Moved out and erased before it runs, so the action can post more input without
            // invalidating the iterator. With no dialog open, the input is dropped.
            auto action = std::move(input->action);
            inputs_.erase(input);
            if (!stack_.empty()) {
                action(*stack_.back().dialog);
            }
            CloseEndedOpenDialogs();
            continue;
        }
        // Receives both the timer clock and the wall clock, and yields at most one timer per pass.
        if (auto due = timers_.TakeDue(nowMs_, nowMs_ + wallOffsetMs_)) {
            // Counted before dispatch, for Deliveries.
            ++deliveries_[due->id];
            due->owner->DispatchTimer(due->id);
            CloseEndedOpenDialogs();
            continue;
        }
        // Nothing else due: what the window told while the program slept.
        for (const Frame frame : std::vector<Frame>(stack_)) {
            frame.dialog->DeliverHeld();
        }
        // input is still valid here, because nothing was erased on this path. The next moment is
        // the earliest of the next timer, the queued input and the first window event.
        std::optional<std::int64_t> next = timers_.NextDue();
        if (input != inputs_.end() && (!next || input->atMs < *next)) {
            next = input->atMs;
        }
        if (!windowEvents_.empty() && (!next || windowEvents_.front().atMs < *next)) {
            next = windowEvents_.front().atMs;
        }
        // Anything later than untilMs stays queued for a later pump.
        if (!next || *next > untilMs) {
            break;
        }
        // The max keeps the clock from going backward.
        nowMs_ = std::max(nowMs_, *next);
    }
    // If untilMs is already past, the clock is left as it is.
    nowMs_ = std::max(nowMs_, untilMs);
}

void SimHost::WindowAt(std::int64_t atMs, std::function<void(platform::Dialog&)> event) {
    // upper_bound keeps the list sorted and places a new event after others at the same time, so
    // events at equal times run in the order given.
    auto at = std::upper_bound(windowEvents_.begin(), windowEvents_.end(), atMs,
                               [](std::int64_t t, const WindowEvent& e) { return t < e.atMs; });
    windowEvents_.insert(at, {atMs, std::move(event)});
}

void SimHost::ApplyWindowEvents(std::int64_t untilMs) {
    while (!windowEvents_.empty() && windowEvents_.front().atMs <= untilMs) {
        WindowEvent event = std::move(windowEvents_.front());
        windowEvents_.erase(windowEvents_.begin());
        // Each event moves the clock to its own moment, even during Sleep.
        nowMs_ = std::max(nowMs_, event.atMs);
        if (!stack_.empty()) {
            // Window events go to the bottom frame, the main window, not to the dialog on top.
            // With no dialog open, the event is dropped.
            event.action(*stack_.front().dialog);
        }
    }
}

void SimHost::CloseEndedOpenDialogs() {
    // Only the top frame is checked, and only while it came from Open. An ended dialog beneath a
    // modal frame waits until that frame is gone.
    while (!stack_.empty() && stack_.back().opened && stack_.back().dialog->HasEnded()) {
        platform::Dialog* dialog = stack_.back().dialog;
        stack_.pop_back();
        dialog->Destroy();
    }
}

// --- Dialogs ---------------------------------------------------------------------

void SimHost::Open(platform::Dialog& dialog) {
    // Pushed before Create, so the dialog is already on top while it is created. If it ends during
    // Create, it is destroyed at once.
    stack_.push_back({&dialog, true});
    dialog.Create();
    CloseEndedOpenDialogs();
}

platform::Dialog& SimHost::Top() const {
    if (stack_.empty()) {
        throw std::logic_error("no dialog is open");
    }
    return *stack_.back().dialog;
}

void SimHost::RunModalLoop(platform::Dialog& dialog) {
    if (dialogScripts_.empty()) {
        throw std::logic_error("a dialog opened that the test did not expect: " +
                               dialog.Layout().caption);
    }
    DialogScript script = std::move(dialogScripts_.front());
    dialogScripts_.pop_front();
    // opened is false, so CloseEndedOpenDialogs never destroys this frame; the script ends it
    // through the user methods, which act on Top.
    stack_.push_back({&dialog, false});
    script(*this, dialog);
    // The frame is removed whether or not the script ended the dialog; the check comes afterwards.
    DialogGone(dialog);
    if (!dialog.HasEnded()) {
        throw std::logic_error("the script left the dialog open: " + dialog.Layout().caption);
    }
}

void SimHost::DialogEnded(platform::Dialog&) {}

void SimHost::DialogGone(platform::Dialog& dialog) {
    // Removes every frame of this dialog, wherever it sits in the stack.
    std::erase_if(stack_, [&](const Frame& f) { return f.dialog == &dialog; });
}

int SimHost::MessageBox(const platform::MessageBoxRequest& request) {
    // Logged even when no script waits; without one, the answer is kIdOk.
    LogEntry& entry = Record(LogEntry::Kind::MessageBox);
    entry.text = request.text;
    entry.caption = request.caption;
    entry.icon = request.icon;
    if (boxScripts_.empty()) {
        return platform::kIdOk;
    }
    MessageBoxScript script = std::move(boxScripts_.front());
    boxScripts_.pop_front();
    return script(*this, request);
}

// --- Timers, sleep, sound and documents ---------------------------------------------

void SimHost::SetTimer(platform::Dialog& owner, unsigned id, std::uint32_t periodMs,
                       platform::TimerPhase phase) {
    timers_.Set(owner, id, periodMs, phase, nowMs_, nowMs_ + wallOffsetMs_);
}

void SimHost::KillTimer(platform::Dialog& owner, unsigned id) {
    timers_.Kill(owner, id);
}

void SimHost::KillAllTimers(platform::Dialog& owner) {
    timers_.KillAll(owner);
}

bool SimHost::TimerArmed(const platform::Dialog& owner, unsigned id) const {
    return timers_.IsArmed(owner, id);
}

std::optional<std::uint32_t> SimHost::TimerPeriod(const platform::Dialog& owner,
                                                  unsigned id) const {
    return timers_.Period(owner, id);
}

void SimHost::Sleep(std::uint32_t ms) {
    // The window manager goes on meanwhile; the program hears of it afterwards.
    const platform::ProgramAsleep asleep;
    const std::int64_t until = nowMs_ + ms;
    ApplyWindowEvents(until);
    nowMs_ = until;
}

bool SimHost::PlaySound(const platform::SoundRequest& request) {
    // Always reports success, so the program never takes a failure path here.
    Record(LogEntry::Kind::Sound).sound = request;
    return true;
}

void SimHost::ReadySound() {
    soundReadies_.push_back(TimeMs());
}

void SimHost::HoldSound(bool on) {
    holdingSound_ = on;
}

void SimHost::OpenDocument(const std::string& target) {
    Record(LogEntry::Kind::Document).text = target;
}

bool SimHost::SetStartAtLogin(bool on) {
    // A refused change neither counts nor changes the setting.
    if (refuseStartAtLogin_) {
        return false;
    }
    ++startAtLoginChanges_;
    startsAtLogin_ = on;
    return true;
}

void SimHost::KeepSystemAwake(bool on) {
    // Counts only turns from off to on, since a repeated request to stay awake adds 0.
    awakeRequests_ += on && !keepingAwake_;
    keepingAwake_ = on;
}

int SimHost::CollateNoCase(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}

void SimHost::DrawIcon(platform::Dialog&, int x, int y) {
    LogEntry& entry = Record(LogEntry::Kind::Icon);
    entry.x = x;
    entry.y = y;
}

LogEntry& SimHost::Record(LogEntry::Kind kind) {
    LogEntry& entry = log_.emplace_back();
    entry.kind = kind;
    // Stamped in wall time, so a StepWallClock shifts later entries in the log.
    entry.atMs = nowMs_ + wallOffsetMs_;
    return entry;
}

std::vector<LogEntry> SimHost::Sounds() const {
    std::vector<LogEntry> sounds;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(sounds),
                 [](const LogEntry& e) { return e.kind == LogEntry::Kind::Sound; });
    return sounds;
}

std::string SimHost::Text(int id) const {
    // Top throws when no dialog is open.
    const platform::Control* control = Top().FindControl(id);
    if (control == nullptr) {
        throw std::logic_error("no control " + std::to_string(id));
    }
    return control->Text();
}

}  // namespace sim
