// The seam on Windows: the system clock, window timers through the message
// queue, modal dialogs running their own message loops, message boxes,
// PlaySound and the shell's handler for files and addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/win32/win32.h"
#include "platform/host.h"
#include "platform/timer_queue.h"

namespace win32host {

class DialogWindow;

class Win32Host : public platform::Host {
  public:
    explicit Win32Host(HINSTANCE instance);
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    HINSTANCE Instance() const { return instance_; }

    // Ends every open dialog as its close box would, innermost first, and
    // any message box above them: for the end of the session, so the
    // settings are saved on the way out.
    void RequestQuit();
    // A close request for this window, the close box's or another program's:
    // with dialogs or a message box above it (it is disabled then), they
    // close first, from the top, so that its own loop returns.
    void CloseRequested(DialogWindow& window);
    // Windows asks whether the session may end: it may. From now on the
    // program does not sleep and starts no sound, so the end of the session
    // is not told to a window while a handler that sleeps is under way.
    void QueryEndSession() { sessionEnding_ = true; }
    // The session ends (or, `ending` false, goes on after all). Ending, it
    // closes every dialog as RequestQuit does and finishes closing them at
    // once, settings saved, without waiting for their loops to return.
    void EndSession(bool ending);
    // The window later starts in this folder ask to show the program.
    HWND RequestWindow() const { return pump_; }
    // Shows the program's windows: the main one restored, the topmost brought forward.
    void BringToFront();
    // The main window opens minimised, without the focus: the program was
    // started so (the shell's show command), as at login.
    void SetStartMinimized(bool minimized) { startMinimized_ = minimized; }
    bool StartMinimized() const { return startMinimized_; }

    std::int64_t Time() override;
    std::int64_t TimeMs() override;
    platform::LocalTime ToLocal(std::int64_t time) override;
    std::int64_t TickCount() override;
    void SetTimer(platform::Dialog& owner, unsigned id, std::uint32_t periodMs,
                  platform::TimerPhase phase) override;
    void KillTimer(platform::Dialog& owner, unsigned id) override;
    void KillAllTimers(platform::Dialog& owner) override;
    void Sleep(std::uint32_t ms) override;
    void RunModalLoop(platform::Dialog& dialog) override;
    void DialogEnded(platform::Dialog& dialog) override;
    void DialogGone(platform::Dialog& dialog) override;
    int MessageBox(const platform::MessageBoxRequest& request) override;
    bool PlaySound(const platform::SoundRequest& request) override;
    // PlaySound opens the device itself, promptly: nothing to ready.
    void ReadySound() override {}
    void HoldSound(bool) override {}
    void OpenDocument(const std::string& target) override;
    void KeepSystemAwake(bool on) override;
    int CollateNoCase(std::string_view a, std::string_view b) override;
    void DrawIcon(platform::Dialog& dialog, int x, int y) override;
    bool StartsAtLogin() override;
    bool SetStartAtLogin(bool on) override;
    platform::BusyReason UserBusy() override;

  private:
    static LRESULT CALLBACK PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::int64_t NowMs() const;
    // Once the handler that slept has returned: what came meanwhile.
    void DeliverHeld();
    void CloseMessageBoxes();
    bool sessionEnding_ = false;
    bool deliveryPosted_ = false;
    bool keepingAwake_ = false;
    bool startMinimized_ = false;
    DialogWindow* WindowOf(const platform::Dialog& dialog) const;

    HINSTANCE instance_;
    HWND pump_ = nullptr;  // a message-only window that receives the wake-ups
    LARGE_INTEGER frequency_{};
    platform::WakeUpTimers timers_;
    std::vector<DialogWindow*> open_;
};

}  // namespace win32host
