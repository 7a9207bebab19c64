// The program's side of its bell process (selvantora-bell), which is started
// for the first call that needs sound and ended by Stop. Nothing here waits
// on the process for long: requests are sent without waiting, answers are
// read as they come, and a question is asked ahead (Prepare asks whether a
// call is under way) so that its answer is there when a bell falls due. A
// process that answers nothing for 250 ms while it is asked to play or for
// a call is stuck: it is ended and, for a play, started afresh. A helper
// that cannot be started is as no sound server: the bell is silent.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace audio {

class BellProcess {
  public:
    using Clock = std::chrono::steady_clock;

    explicit BellProcess(std::filesystem::path helper);
    ~BellProcess();
    BellProcess(const BellProcess&) = delete;
    BellProcess& operator=(const BellProcess&) = delete;

    // Plays the file (or the chime, when it cannot be read) or the chime;
    // false when no process could take it.
    bool PlayFile(const std::filesystem::path& path, const std::string& name);
    bool PlayChime(const std::string& name);
    // Starts the process and its connection and asks whether a call is under
    // way, none of it waited for.
    void Prepare();
    // Whether another program records a call: an answer at most a second
    // old, else asked now and waited for at most 250 ms; false when unknown.
    bool AnyCall();
    // How long the last sound is still heard, from the process's answer; a
    // play not yet answered counts as a whole chime.
    std::chrono::milliseconds Remaining();
    // Closes the stream if the sound is over, not waited for.
    void CloseIfIdle();
    // Stops any sound, and the process with it.
    void Stop();

    // The process now running, or -1.
    pid_t Process() const { return pid_; }

  private:
    struct Question {
        char request;
        Clock::time_point asked;
    };
    bool Start();
    bool Send(char request, const std::string& text, bool start);
    bool Play(const std::string& request);
    // Reads every answer there is, waiting at most until `deadline` for those
    // still owed; false when the process was ended for a wrong answer.
    bool Read(Clock::time_point deadline);
    bool Take(const Question& question, const std::string& answer);
    bool Owes(char request) const;
    // Stop; `stuck` kills the process at once rather than wait for it to end.
    void End(bool stuck);
    void Reap();

    std::filesystem::path helper_;
    int socket_ = -1;
    pid_t pid_ = -1;
    bool answered_ = false;  // this process has answered: it is up and reading
    std::deque<Question> owed_;
    Clock::time_point soundEnd_{};
    std::optional<bool> call_;  // the last answer, and when it came
    Clock::time_point callAt_{};
    std::vector<pid_t> ending_;  // stopped, not yet reaped
};

// Where the bell process of `program` (an absolute path) is: beside it, as
// built, or in its installation's libexecDir; empty when neither.
std::filesystem::path BellHelperBeside(const std::filesystem::path& program,
                                       const std::filesystem::path& libexecDir);

}  // namespace audio
