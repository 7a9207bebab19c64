#include "hosts/audio/bell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/audio/bell_protocol.h"

extern char** environ;

namespace audio {
namespace {

// Longer than the slowest answer: a connection (0.5 s) and a listing (0.25 s)
// or a stream's start. A process that takes longer is stuck, and is ended.
constexpr int kAnswerMs = 3000;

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
}

bool BellProcess::Start() {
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
    char name[] = "selvantora-bell";
    char* argv[] = {name, nullptr};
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
    return true;
}

void BellProcess::Stop() {
    if (socket_ < 0) {
        return;
    }
    ::close(socket_);  // the process lets the server go and ends
    socket_ = -1;
    // Reaped here, so no finished process lingers; one that does not end
    // promptly is stuck, and is ended.
    for (int i = 0; i < 200; ++i) {
        const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

bool BellProcess::Send(const std::string& request, bool start) {
    // Twice: a process that has ended since (killed, or crashed) is started afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (socket_ < 0 && !(start && Start())) {
            return false;
        }
        ssize_t sent;
        do {
            sent = ::send(socket_, request.data(), request.size(), MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent == static_cast<ssize_t>(request.size())) {
            return true;
        }
        Stop();
    }
    return false;
}

std::optional<std::string> BellProcess::Receive() {
    pollfd ready{socket_, POLLIN, 0};
    int polled;
    do {
        polled = ::poll(&ready, 1, kAnswerMs);
    } while (polled < 0 && errno == EINTR);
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
    Stop();
    return std::nullopt;
}

std::optional<std::string> BellProcess::Ask(const std::string& request, bool start) {
    if (!Send(request, start)) {
        return std::nullopt;
    }
    for (; unanswered_ > 0; --unanswered_) {
        if (!Receive()) {
            return std::nullopt;
        }
    }
    return Receive();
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
    const auto answer = Ask(request, true);
    return answer ? static_cast<PlayResult>((*answer)[0]) : PlayResult::NoOutput;
}

PlayResult BellProcess::PlayChime(const std::string& name) {
    const auto answer = Ask(Request(bell::kPlayChime, std::string_view(name).substr(0, 256)), true);
    return answer ? static_cast<PlayResult>((*answer)[0]) : PlayResult::NoOutput;
}

bool BellProcess::AnyCall() {
    const auto answer = Ask(Request(bell::kAnyCall), true);
    return answer && (*answer)[0] == 1;
}

std::chrono::milliseconds BellProcess::Remaining() {
    const auto answer = Ask(Request(bell::kRemaining), false);
    std::int64_t left = 0;
    if (answer && answer->size() == sizeof left) {
        std::memcpy(&left, answer->data(), sizeof left);
    }
    return std::chrono::milliseconds(left);
}

void BellProcess::CloseIfIdle() {
    Ask(Request(bell::kCloseIfIdle), false);
}

std::filesystem::path BellHelperBeside(const std::filesystem::path& program,
                                       const std::filesystem::path& libexecDir) {
    const std::filesystem::path folder = program.parent_path();
    std::error_code error;
    // Installed, then in the build's own folder.
    for (const std::filesystem::path& helper :
         {folder / ".." / libexecDir / "selvantora" / "selvantora-bell",
          folder / "selvantora-bell"}) {
        if (std::filesystem::is_regular_file(helper, error)) {
            return helper.lexically_normal();
        }
    }
    return {};
}

}  // namespace audio
