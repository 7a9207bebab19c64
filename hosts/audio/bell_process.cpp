#include "hosts/audio/bell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "hosts/audio/bell_protocol.h"

extern char** environ;

namespace audio {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Longer than the slowest answer: the first, when the process starts, loads
// the sound library and connects (up to 0.5 s) and then lists the server's
// recordings (0.25 s) or starts a stream. One that takes longer is stuck.
constexpr milliseconds kAnswer{3000};
// A process let go ends at once; one that has not ended by then is ended.
constexpr milliseconds kEnding{200};

std::string Request(char what, std::string_view text = {}) {
    std::string request;
    request.reserve(1 + text.size());
    request.push_back(what);
    request.append(text);
    return request;
}

}  // namespace

BellProcess::BellProcess(std::filesystem::path helper) : helper_(std::move(helper)) {}

BellProcess::~BellProcess() {
    Stop();
    Reap();
}

bool BellProcess::Start() {
    Reap();
    if (helper_.empty()) {
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    if (ends[1] == bell::kDescriptor) {
        // dup2 onto itself would leave close-on-exec set.
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, bell::kDescriptor + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], bell::kDescriptor);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const std::string path = helper_.string();
    std::string name = "selvantora-bell";
    std::string version = bell::kVersion;
    char* argv[] = {name.data(), version.data(), nullptr};
    const bool started = ends[1] >= 0 && ::posix_spawn(&pid_, path.c_str(), &actions, &attributes,
                                                       argv, environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (ends[1] >= 0) {
        ::close(ends[1]);
    }
    if (!started) {
        ::close(ends[0]);
        pid_ = -1;
        return false;
    }
    socket_ = ends[0];
    unanswered_ = 0;
    played_ = false;
    return true;
}

void BellProcess::Stop() {
    if (socket_ < 0) {
        return;
    }
    ::close(socket_);  // the process lets the server go and ends
    socket_ = -1;
    // Reaped here, so no finished process lingers; one that does not end
    // promptly is stuck, and is ended. Never waited on for long: one stuck
    // past a kill is reaped later.
    const pid_t pid = std::exchange(pid_, -1);
    auto deadline = Clock::now() + kEnding;
    bool killed = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            return;
        }
        if (Clock::now() >= deadline) {
            if (killed) {
                ending_.push_back(pid);
                return;
            }
            ::kill(pid, SIGKILL);
            killed = true;
            deadline = Clock::now() + kEnding;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
}

void BellProcess::Reap() {
    std::erase_if(ending_, [](pid_t pid) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        return done == pid || (done < 0 && errno != EINTR);
    });
}

bool BellProcess::Send(const std::string& request, bool start) {
    // Twice: a process that has ended since (killed, or crashed) is started afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (socket_ < 0 && !(start && Start())) {
            return false;
        }
        ssize_t sent;
        do {
            // Never waited on: a process that has stopped reading is stuck.
            sent = ::send(socket_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent == static_cast<ssize_t>(request.size())) {
            return true;
        }
        Stop();
    }
    return false;
}

std::optional<std::string> BellProcess::Receive(Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd ready{socket_, POLLIN, 0};
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 1) {
            char answer[16];
            ssize_t got;
            do {
                got = ::recv(socket_, answer, sizeof answer, 0);
            } while (got < 0 && errno == EINTR);
            if (got > 0) {
                return std::string(answer, static_cast<std::size_t>(got));
            }
        }
        break;
    }
    Stop();
    return std::nullopt;
}

std::optional<std::string> BellProcess::Ask(const std::string& request, bool start) {
    if (!Send(request, start)) {
        return std::nullopt;
    }
    const Deadline deadline = Clock::now() + kAnswer;
    for (; unanswered_ > 0; --unanswered_) {
        const auto answer = Receive(deadline);
        if (!answer || *answer != std::string(1, bell::kPrepared)) {
            Stop();
            return std::nullopt;
        }
    }
    return Receive(deadline);
}

PlayResult BellProcess::Played(const std::optional<std::string>& answer) {
    // Anything but one known answer is a process that does not speak our
    // language: silence, as without a server.
    if (!answer || answer->size() != 1 ||
        ((*answer)[0] != static_cast<char>(PlayResult::Playing) &&
         (*answer)[0] != static_cast<char>(PlayResult::Unplayable) &&
         (*answer)[0] != static_cast<char>(PlayResult::NoOutput))) {
        Stop();
        return PlayResult::NoOutput;
    }
    const auto result = static_cast<PlayResult>((*answer)[0]);
    played_ = played_ || result == PlayResult::Playing;
    return result;
}

void BellProcess::Prepare() {
    if (Send(Request(bell::kPrepare), true)) {
        ++unanswered_;
    }
}

PlayResult BellProcess::PlayFile(const std::filesystem::path& path, const std::string& name) {
    std::string request = Request(bell::kPlayFile, name);
    request.push_back('\0');
    request.append(path.string());
    if (request.size() > bell::kLargestRequest || name.find('\0') != std::string::npos) {
        return PlayResult::Unplayable;
    }
    return Played(Ask(request, true));
}

PlayResult BellProcess::PlayChime(const std::string& name) {
    const std::string request = Request(bell::kPlayChime, name);
    if (request.size() > bell::kLargestRequest) {
        return PlayResult::NoOutput;
    }
    return Played(Ask(request, true));
}

bool BellProcess::AnyCall() {
    const auto answer = Ask(Request(bell::kAnyCall), true);
    if (answer && answer->size() == 1 && ((*answer)[0] == 0 || (*answer)[0] == 1)) {
        return (*answer)[0] == 1;
    }
    Stop();
    return false;
}

milliseconds BellProcess::Remaining() {
    if (!played_) {
        return milliseconds(0);
    }
    const auto answer = Ask(Request(bell::kRemaining), false);
    std::int64_t left = 0;
    if (!answer || answer->size() != sizeof left) {
        Stop();
        return milliseconds(0);
    }
    std::memcpy(&left, answer->data(), sizeof left);
    return milliseconds(std::max<std::int64_t>(0, left));
}

void BellProcess::CloseIfIdle() {
    if (played_ && Ask(Request(bell::kCloseIfIdle), false) != std::string(1, 1)) {
        Stop();
    }
}

std::filesystem::path BellHelperBeside(const std::filesystem::path& program,
                                       const std::filesystem::path& libexecDir) {
    if (!program.is_absolute()) {
        return {};  // never a file of the folder the program runs in
    }
    const std::filesystem::path folder = program.parent_path();
    std::error_code error;
    // As built, then as installed.
    for (const std::filesystem::path& helper :
         {folder / "selvantora-bell",
          folder / ".." / libexecDir / "selvantora" / "selvantora-bell"}) {
        if (std::filesystem::is_regular_file(helper, error)) {
            return helper.lexically_normal();
        }
    }
    return {};
}

}  // namespace audio
