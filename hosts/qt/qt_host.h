// The seam on a Qt desktop: the system clock, window timers on Qt's event
// loop, nested loops for modal dialogs, message boxes and the desktop's
// handler for files and addresses.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "hosts/audio/bell_process.h"
#include "hosts/linux/background_portal.h"
#include "hosts/linux/keep_awake.h"
#include "platform/host.h"
#include "platform/sound_lifetime.h"
#include "platform/timer_queue.h"

class QEventLoop;
class QMessageBox;

namespace qthost {

class DialogView;

class QtHost : public QObject, public platform::Host {
    Q_OBJECT
  public:
    QtHost();
    ~QtHost() override;

    // Ends every open dialog as its close box would, innermost first, and
    // closes any message box: for a logout or SIGTERM, so the program ends
    // and saves its settings without waiting for anyone. Asked during Sleep,
    // it waits until the program is free again.
    void RequestQuit();
    // Shows the program's windows to the user: the main window un-minimised,
    // the topmost dialog raised and activated, with the desktop's activation
    // token when the request brought one. False, doing nothing, once the
    // program is closing.
    bool BringToFront(const std::string& activationToken);
    // Whether the program runs on, not closing.
    bool StillOpen() const;
    // The main window opens minimised, taking the focus from no one: a
    // start with the desktop.
    bool startMinimized = false;
    // The view of an open dialog, or null.
    DialogView* ViewOf(const platform::Dialog& dialog) const;
    // Called with each new view, before it is shown (tests drive it there).
    std::function<void(DialogView&)> onViewShown;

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
    void ReadySound() override;
    void HoldSound(bool on) override;
    void OpenDocument(const std::string& target) override;
    void KeepSystemAwake(bool on) override;
    int CollateNoCase(std::string_view a, std::string_view b) override;
    void DrawIcon(platform::Dialog& dialog, int x, int y) override;
    bool StartsAtLogin() override;
    bool SetStartAtLogin(bool on) override;
    platform::BusyReason UserBusy() override;

  private:
    struct Open {
        platform::Dialog* dialog;
        DialogView* view;
        QEventLoop* loop;
    };

    // Looks at the sound path when its lifetime says, and lets it go then.
    void LookAtSoundLater();
    void DeliverHeld();

    void WakeUpIn(std::optional<std::int64_t> inMs);

    audio::BellProcess bells_;
    linuxhost::KeepAwake keepAwake_{this};
    linuxhost::BackgroundPortal backgroundPortal_{this};
    platform::SoundLifetime soundLife_;
    QTimer soundLook_;
    // The window timers wake us through a timer on the boot clock, which goes
    // on while the machine is suspended: a bell due meanwhile rings on resume.
    int wakeUpFd_ = -1;
    QSocketNotifier* wakeUp_ = nullptr;
    int clockSetFd_ = -1;
    QSocketNotifier* clockSet_ = nullptr;
    void WatchClockSet();
    // The windows are told the clock or the zone has changed.
    void TellTimeChanged();
    platform::WakeUpTimers timers_;
    std::vector<Open> open_;
    std::vector<QMessageBox*> boxes_;
    // A quit was asked for (SIGTERM, the session's end): every window is
    // closing, so no message box shows and a later start is not handed over.
    bool quitting_ = false;
    // Inside Sleep: the program is busy and must not be called.
    bool blocked_ = false;
    bool quitWhenUnblocked_ = false;
    std::optional<std::pair<std::int64_t, platform::LocalTime>> lastLocal_;
};

}  // namespace qthost
