// The one seam between the program and everything outside it: the wall
// clock and the timers' clock, window timers, sleeping, modal loops and
// dialogs that end or go, message boxes, sound output and the readying and
// holding of the sound path, opening files and addresses, the platform's
// collation, keeping the system awake, drawing the minimised window's icon,
// starting at login, and whether the user is busy. A host implements it:
// the simulated host for tests, the desktop front ends for users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Dialog;

// Local breakdown of a calendar time.
struct LocalTime {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59
    int weekday = 4;  // 0 Sunday .. 6 Saturday
};

// Message box contents and answers.
enum class MessageIcon { None, Exclamation, Information, Question, Stop };
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

struct MessageBoxRequest {
    const Dialog* owner = nullptr;
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};

// What the minimised window's painting needs from the host.
struct PaintContext {
    bool minimized = false;
    int clientWidth = 0;
    int clientHeight = 0;
    int iconWidth = 32;
    int iconHeight = 32;
};

// Where a periodic window timer's notifications fall.
enum class TimerPhase {
    FromNow,    // a period from when it is armed, and on from each
    WallClock,  // just after each multiple of the period on the wall clock
};

// A sound to play: a file relative to the current directory, or the chime
// built into the program.
struct SoundRequest {
    enum class Source { File, Chime };
    Source source = Source::Chime;
    std::string fileName;
    // Which bell rings ("Reminder bell"), as the desktop's mixer shows it.
    std::string bell;
};

// Why the user is busy, for a bell that may keep quiet meanwhile.
enum class BusyReason {
    None,
    Call,          // another program records from a real input device
    FullScreen,    // the focused window fills the screen: a presentation, a film, a game
    DoNotDisturb,  // the desktop's own do-not-disturb or quiet time
};

class Host {
  public:
    virtual ~Host() = default;

    // Calendar time in whole seconds, and its breakdown into local time.
    virtual std::int64_t Time() = 0;
    virtual LocalTime ToLocal(std::int64_t time) = 0;
    // Calendar time in milliseconds; Time() is this floored to the second.
    virtual std::int64_t TimeMs() = 0;
    // Milliseconds on the clock the window timers run on: never set back, and
    // counting the time the machine spends suspended.
    virtual std::int64_t TickCount() = 0;

    // Window timers of a dialog, one per id. A timer notifies its dialog every
    // period until killed; arming an armed id restarts it with the new period;
    // killing an id that is not armed does nothing. A timer that falls due
    // while the thread is busy is delivered once, late, and never caught up.
    // A wall-clock timer keeps its phase through a late delivery and finds it
    // again, at its next notification, when the wall clock is set.
    virtual void SetTimer(Dialog& owner, unsigned id, std::uint32_t periodMs, TimerPhase phase) = 0;
    virtual void KillTimer(Dialog& owner, unsigned id) = 0;
    virtual void KillAllTimers(Dialog& owner) = 0;

    // Blocks the program: none of its events (input, timers, signals) is
    // handled meanwhile; they wait for afterwards. A desktop host still draws
    // its windows as the program last set them.
    virtual void Sleep(std::uint32_t ms) = 0;

    // Shows the created dialog and runs its loop until the dialog has ended.
    // The loop keeps delivering every open dialog's timers.
    virtual void RunModalLoop(Dialog& dialog) = 0;
    // A dialog has ended; the loop running it should return.
    virtual void DialogEnded(Dialog& dialog) = 0;
    // A dialog object is going away while its window was still open; the host
    // forgets it.
    virtual void DialogGone(Dialog& dialog) = 0;

    // A modal message box with an OK button; returns the button pressed.
    virtual int MessageBox(const MessageBoxRequest& request) = 0;

    // Plays a sound once in the background, stopping any sound this program is
    // still playing. Returns at once; false when it could not be started.
    virtual bool PlaySound(const SoundRequest& request) = 0;
    // A bell is due within a few seconds: the host readies its sound path now,
    // so the bell rings on its moment, and may let it go again after it.
    virtual void ReadySound() = 0;
    // While on, a bell may ring at any moment (a meditation or reminder runs):
    // the sound path stays ready. Off lets it go once the last sound is over.
    // Said again with the same value, it does nothing.
    virtual void HoldSound(bool on) = 0;

    // Hands a file (relative to the current directory) or a web address to the
    // system's program for it, without waiting.
    virtual void OpenDocument(const std::string& target) = 0;

    // The platform's alphabetical order of two texts, ignoring case: below,
    // at or above 0 as `a` sorts before, with or after `b`.
    virtual int CollateNoCase(std::string_view a, std::string_view b) = 0;

    // While on, asks the system not to suspend itself (the screen may still
    // blank and lock); off lets go. Said again with the same value, it does
    // nothing. A system that refuses or cannot tell changes nothing else.
    virtual void KeepSystemAwake(bool on) = 0;

    // Draws the application icon at a client position of a minimised dialog.
    virtual void DrawIcon(Dialog& dialog, int x, int y) = 0;

    // Whether the desktop starts the program at login, minimised, in the
    // current directory: the desktop's own place for that holds the choice,
    // not the settings file.
    virtual bool StartsAtLogin() = 0;
    // Makes it so, or no longer; false when that could not be done.
    virtual bool SetStartAtLogin(bool on) = 0;

    // Whether the user is busy at this moment, asked only as a bell falls
    // due. A reason the desktop cannot tell counts as not busy; the answer
    // comes promptly, never after waiting on a source that does not reply.
    virtual BusyReason UserBusy() = 0;
};

// Held by a host for the length of its Sleep: the window events it still
// takes meanwhile (the window minimised, restored or covered) wait, with the
// rest, for the handler that slept to return.
class ProgramAsleep {
  public:
    ProgramAsleep() { ++depth_; }
    ~ProgramAsleep() { --depth_; }
    ProgramAsleep(const ProgramAsleep&) = delete;
    ProgramAsleep& operator=(const ProgramAsleep&) = delete;
    static bool Now() { return depth_ > 0; }

  private:
    static inline int depth_ = 0;
};

// The host the program runs on. Set once by the program's entry point, or by
// a test for its own lifetime.
Host& CurrentHost();
void SetCurrentHost(Host* host);

}  // namespace platform
