#include "hosts/win32/win32_host.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "hosts/win32/busy.h"
#include "hosts/win32/dialog_window.h"
#include "hosts/win32/folder_claim.h"
#include "hosts/win32/startup_link.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "res/resource.h"

namespace win32host {

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    const int got = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return Narrow(text);
}

namespace {
constexpr UINT_PTR kWakeUp = 1;
// Posted to the pump as a sleep ends, for what came meanwhile.
constexpr UINT kDeliverHeld = WM_APP + 2;

std::int64_t WallClockMs() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    // 100 ns steps since 1601, as milliseconds since 1970.
    return static_cast<std::int64_t>(ticks / 10000 - 11644473600000ULL);
}

constexpr const wchar_t* kPumpClass = L"SelvantoraTimers";
// As in any dialog the wheel belongs to the focused control. Windows may
// send it to the control under the pointer instead; a list the pointer
// merely passes over keeps its choice, so a turn cannot stop a meditation.
bool WheelOverAListWithoutTheFocus(const MSG& message) {
    if (message.message != WM_MOUSEWHEEL) {
        return false;
    }
    const HWND focus = ::GetFocus();
    for (HWND window = message.hwnd; window != nullptr; window = ::GetParent(window)) {
        if (window == focus || ::IsChild(window, focus)) {
            return false;
        }
        wchar_t windowClass[16] = {};
        ::GetClassNameW(window, windowClass, 16);
        if (::lstrcmpiW(windowClass, L"ComboBox") == 0 ||
            ::lstrcmpiW(windowClass, L"ListBox") == 0) {
            return true;
        }
    }
    return false;
}

// Given the open dialogs, which are not boxes.
BOOL CALLBACK CloseIfMessageBox(HWND window, LPARAM openDialogs) {
    const auto& dialogs = *reinterpret_cast<const std::vector<DialogWindow*>*>(openDialogs);
    wchar_t windowClass[8] = {};
    ::GetClassNameW(window, windowClass, 8);
    const bool ours = std::any_of(dialogs.begin(), dialogs.end(), [window](const DialogWindow* d) {
        return d->Handle() == window;
    });
    if (!ours && ::lstrcmpW(windowClass, L"#32770") == 0 && ::IsWindowVisible(window)) {
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance)
    : instance_(instance),
      timers_([this] { return NowMs(); }, [] { return WallClockMs(); },
              [this](std::optional<std::int64_t> inMs) {
                  // One system timer wakes us for the earliest of ours. Its
                  // message comes only when no input is waiting, so the
                  // user's actions go first.
                  if (inMs) {
                      ::SetTimer(pump_, kWakeUp,
                                 static_cast<UINT>(std::clamp<std::int64_t>(
                                     *inMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)),
                                 nullptr);
                  } else {
                      ::KillTimer(pump_, kWakeUp);
                  }
              }) {
    ::QueryPerformanceFrequency(&frequency_);
    WNDCLASSEXW pumpClass{};
    pumpClass.cbSize = sizeof pumpClass;
    pumpClass.lpfnWndProc = &Win32Host::PumpProc;
    pumpClass.hInstance = instance;
    pumpClass.lpszClassName = kPumpClass;
    ::RegisterClassExW(&pumpClass);
    pump_ = ::CreateWindowExW(0, kPumpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
    if (pump_ == nullptr) {
        throw std::runtime_error("no window for timers");
    }
    ::SetWindowLongPtrW(pump_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Host::~Win32Host() {
    ::DestroyWindow(pump_);
    ::PlaySoundW(nullptr, nullptr, 0);
}

std::int64_t Win32Host::Time() {
    return WallClockMs() / 1000;
}

std::int64_t Win32Host::TimeMs() {
    return WallClockMs();
}

std::int64_t Win32Host::TickCount() {
    return NowMs();
}

platform::LocalTime Win32Host::ToLocal(std::int64_t time) {
    // Seconds since 1970 as a FILETIME, then local time with the daylight
    // saving rule of that date.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time) + 11644473600ULL) * 10000000ULL;
    FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    platform::LocalTime out;
    if (!::FileTimeToSystemTime(&file, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return out;
    }
    out.year = local.wYear;
    out.month = local.wMonth;
    out.day = local.wDay;
    out.hour = local.wHour;
    out.minute = local.wMinute;
    out.second = std::min<int>(local.wSecond, 59);
    out.weekday = local.wDayOfWeek;
    return out;
}

// --- Window timers ---------------------------------------------------------------

std::int64_t Win32Host::NowMs() const {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<std::int64_t>(now.QuadPart / frequency_.QuadPart * 1000 +
                                     now.QuadPart % frequency_.QuadPart * 1000 /
                                         frequency_.QuadPart);
}

void Win32Host::SetTimer(platform::Dialog& owner, unsigned id, std::uint32_t periodMs,
                         platform::TimerPhase phase) {
    timers_.Set(owner, id, periodMs, phase);
}

void Win32Host::KillTimer(platform::Dialog& owner, unsigned id) {
    timers_.Kill(owner, id);
}

void Win32Host::KillAllTimers(platform::Dialog& owner) {
    timers_.KillAll(owner);
}

LRESULT CALLBACK Win32Host::PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kShowYourself) {
        if (auto* self = reinterpret_cast<Win32Host*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->BringToFront();
        }
        return 0;
    }
    if (message == WM_TIMER && wParam == kWakeUp) {
        if (auto* self = reinterpret_cast<Win32Host*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->timers_.DeliverDue();
        }
        return 0;
    }
    if (message == kDeliverHeld) {
        if (auto* self = reinterpret_cast<Win32Host*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->DeliverHeld();
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32Host::BringToFront() {
    if (open_.empty()) {
        return;
    }
    const HWND main = open_.front()->Handle();
    if (::IsIconic(main)) {
        ::ShowWindow(main, SW_RESTORE);
    }
    ::SetForegroundWindow(open_.back()->Handle());
}

void Win32Host::Sleep(std::uint32_t ms) {
    // The program handles nothing meanwhile: input, its timers and posted
    // commands stay queued for afterwards, and what its windows are told
    // (minimised, restored) is held. Its windows still paint what the program
    // has set (a button's new caption, an emptied field) and answer what the
    // system sends them, so Windows never calls them hung. Once the session
    // is ending it does not wait: the end of the session then reaches the
    // program in its loop, after this handler.
    {
        const platform::ProgramAsleep asleep;
        const std::int64_t until = NowMs() + ms;
        for (std::int64_t left = ms; left > 0 && !sessionEnding_; left = until - NowMs()) {
            ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left),
                                          QS_PAINT | QS_SENDMESSAGE, 0);
            MSG message{};
            while (!sessionEnding_ &&
                   ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT)) {
                ::DispatchMessageW(&message);
            }
        }
    }
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        ::PostMessageW(pump_, kDeliverHeld, 0, 0);
    }
}

void Win32Host::DeliverHeld() {
    // Windows sends the wake-up only when nothing else waits, so the timers
    // due meanwhile come from here, one a turn of the loop, before what the
    // windows were told.
    deliveryPosted_ = false;
    if (timers_.DeliverDue()) {
        if (!deliveryPosted_) {
            deliveryPosted_ = true;
            ::PostMessageW(pump_, kDeliverHeld, 0, 0);
        }
        return;
    }
    for (DialogWindow* window : std::vector<DialogWindow*>(open_)) {
        window->DeliverHeld();
    }
}

// --- Dialogs ---------------------------------------------------------------------

DialogWindow* Win32Host::WindowOf(const platform::Dialog& dialog) const {
    for (DialogWindow* window : open_) {
        if (&window->Model() == &dialog) {
            return window;
        }
    }
    return nullptr;
}

void Win32Host::RunModalLoop(platform::Dialog& dialog) {
    const HWND owner = open_.empty() ? nullptr : open_.back()->Handle();
    DialogWindow window(*this, dialog, owner);
    open_.push_back(&window);
    if (owner != nullptr) {
        ::EnableWindow(owner, FALSE);  // modal: the owner waits
    }
    window.Show();
    bool quit = false;
    int quitCode = 0;
    MSG message{};
    while (!dialog.HasEnded()) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Asked to quit: close as the close box would, and pass the
            // request on to the loops outside this one.
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            dialog.UserClose();
            break;
        }
        if (got == -1) {
            break;
        }
        if (WheelOverAListWithoutTheFocus(message)) {
            continue;
        }
        if (!::IsDialogMessageW(window.Handle(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (owner != nullptr) {
        // Before this window goes, so the owner is the one activated.
        ::EnableWindow(owner, TRUE);
    }
    open_.erase(std::remove(open_.begin(), open_.end(), &window), open_.end());
    if (quit) {
        ::PostQuitMessage(quitCode);
    }
}

void Win32Host::DialogEnded(platform::Dialog&) {
    // Wakes the loop, which sees that its dialog has ended.
    ::PostMessageW(pump_, WM_NULL, 0, 0);
}

void Win32Host::DialogGone(platform::Dialog& dialog) {
    // Only a dialog whose loop is running can be open here, and its loop
    // holds it until it ends; nothing to forget.
    DialogEnded(dialog);
}

void Win32Host::CloseMessageBoxes() {
    // A box left up would hold every loop below it: each goes as its OK would.
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseIfMessageBox,
                        reinterpret_cast<LPARAM>(&open_));
}

void Win32Host::RequestQuit() {
    CloseMessageBoxes();
    const std::vector<DialogWindow*> open = open_;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        (*it)->Model().UserClose();
    }
}

void Win32Host::CloseRequested(DialogWindow& window) {
    if (::IsWindowEnabled(window.Handle())) {
        window.Model().UserClose();
        return;
    }
    CloseMessageBoxes();
    const std::vector<DialogWindow*> open = open_;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        (*it)->Model().UserClose();
        if (*it == &window) {
            break;
        }
    }
}

void Win32Host::EndSession(bool ending) {
    sessionEnding_ = ending;
    if (!ending) {
        return;
    }
    RequestQuit();
    // What closing does, now: the loops' return does nothing more, if it
    // comes at all.
    const std::vector<DialogWindow*> open = open_;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        platform::Dialog& dialog = (*it)->Model();
        if (dialog.HasEnded()) {
            dialog.Destroy();
        }
    }
    if (platform::ProgramAsleep::Now()) {
        // Told with no question first, or before the sleep could end: the
        // settings had to be saved before this returns, as the process may
        // end then. The handler that sleeps must not go on for a closed
        // window, so the process ends here, as Windows was about to end it.
        ::TerminateProcess(::GetCurrentProcess(), 0);
    }
}

int Win32Host::MessageBox(const platform::MessageBoxRequest& request) {
    UINT type = MB_OK;
    switch (request.icon) {
        case platform::MessageIcon::Exclamation:
            type |= MB_ICONEXCLAMATION;
            break;
        case platform::MessageIcon::Information:
            type |= MB_ICONINFORMATION;
            break;
        case platform::MessageIcon::Question:
            type |= MB_ICONQUESTION;
            break;
        case platform::MessageIcon::Stop:
            type |= MB_ICONSTOP;
            break;
        case platform::MessageIcon::None:
            break;
    }
    DialogWindow* owner = request.owner != nullptr ? WindowOf(*request.owner) : nullptr;
    // The box runs its own loop, which goes on delivering the timers.
    ::MessageBoxW(owner != nullptr ? owner->Handle() : nullptr, Wide(request.text).c_str(),
                  Wide(request.caption).c_str(), type);
    return platform::kIdOk;
}

bool Win32Host::PlaySound(const platform::SoundRequest& request) {
    if (sessionEnding_) {
        // The session ends: a sound started now would be cut at once, and
        // its player thread would still be starting as the process ends.
        return false;
    }
    // A new sound stops the one playing. No SND_NODEFAULT: a file that
    // cannot be played rings the system's default sound, not silence.
    if (request.source == platform::SoundRequest::Source::File) {
        const std::filesystem::path path = platform::ResolvePath(request.fileName);
        if (!path.empty()) {
            return ::PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC) != 0;
        }
    }
    return ::PlaySoundW(MAKEINTRESOURCEW(IDR_CHIME), instance_, SND_RESOURCE | SND_ASYNC) != 0;
}

bool Win32Host::StartsAtLogin() {
    return win32host::StartsAtLogin();
}

bool Win32Host::SetStartAtLogin(bool on) {
    return win32host::SetStartAtLogin(on);
}

platform::BusyReason Win32Host::UserBusy() {
    return win32host::UserBusy();
}

void Win32Host::KeepSystemAwake(bool on) {
    if (on == keepingAwake_) {
        return;
    }
    keepingAwake_ = on;
    // The display may still turn off; the system does not sleep meanwhile.
    ::SetThreadExecutionState(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
}

void Win32Host::OpenDocument(const std::string& target) {
    // The page beside the program, for a start in a folder without it.
    std::wstring program(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = ::GetModuleFileNameW(nullptr, program.data(),
                                          static_cast<DWORD>(program.size()))) == program.size() &&
           program.size() < 32768) {
        program.resize(program.size() * 2);
    }
    program.resize(length < program.size() ? length : 0);
    const platform::Document document =
        platform::DocumentFor(target, std::filesystem::path(program).parent_path());
    const std::wstring open =
        !document.address.empty() ? Wide(document.address) : document.file.wstring();
    if (!open.empty()) {
        ::ShellExecuteW(nullptr, L"open", open.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

int Win32Host::CollateNoCase(std::string_view a, std::string_view b) {
    // What a sorted list of Windows' own compares with.
    const std::wstring wa = platform::Wide(a);
    const std::wstring wb = platform::Wide(b);
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(),
                            static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size())) -
           CSTR_EQUAL;
}

void Win32Host::DrawIcon(platform::Dialog& dialog, int x, int y) {
    if (DialogWindow* window = WindowOf(dialog)) {
        window->DrawIcon(x, y);
    }
}

}  // namespace win32host
