// The program's side of its bell process (selvantora-bell): the same calls as
// the player, each answered by the process, which is started for the first
// that needs sound and ended by Stop. A helper that cannot be started, or
// that does not answer in time, is as no sound server: the bell is silent.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/audio/pulse_player.h"

namespace audio {

class BellProcess {
  public:
    explicit BellProcess(std::filesystem::path helper);
    ~BellProcess();
    BellProcess(const BellProcess&) = delete;
    BellProcess& operator=(const BellProcess&) = delete;

    PlayResult PlayFile(const std::filesystem::path& path, const std::string& name);
    PlayResult PlayChime(const std::string& name);
    // Starts the process and its connection without waiting for them.
    void Prepare();
    // Whether another program records a call; asks the server.
    bool AnyCall();
    // Asked of the process only once it has played something: readying the
    // sound never waits on it.
    std::chrono::milliseconds Remaining();
    void CloseIfIdle();
    // Stops any sound, and the process with it.
    void Stop();

    // The process now running, or -1.
    pid_t Process() const { return pid_; }

  private:
    using Deadline = std::chrono::steady_clock::time_point;
    bool Start();
    bool Send(const std::string& request, bool start);
    std::optional<std::string> Ask(const std::string& request, bool start);
    std::optional<std::string> Receive(Deadline deadline);
    PlayResult Played(const std::optional<std::string>& answer);
    void Reap();

    std::filesystem::path helper_;
    int socket_ = -1;
    pid_t pid_ = -1;
    int unanswered_ = 0;         // Prepare's answers, still to be read
    bool played_ = false;        // by this process
    std::vector<pid_t> ending_;  // stopped, not yet reaped
};

// Where the bell process of `program` (an absolute path) is: beside it, as
// built, or in its installation's libexecDir; empty when neither.
std::filesystem::path BellHelperBeside(const std::filesystem::path& program,
                                       const std::filesystem::path& libexecDir);

}  // namespace audio
