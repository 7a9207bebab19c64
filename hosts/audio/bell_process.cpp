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
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "hosts/audio/bell_protocol.h"
#include "hosts/audio/pulse_player.h"

extern char** environ;

namespace audio {
namespace {

using std::chrono::milliseconds;
using Clock = BellProcess::Clock;

// What a stuck process may cost a bell: one wait this long. A process that
// is up answers a play or a listing well within it (the listing itself
// gives up on the server after 150 ms).
constexpr milliseconds kWait{250};
// A question owed longer than this is never answered: the process is stuck.
// Longer than a fresh process takes to load the library and connect.
constexpr milliseconds kGiveUp{3000};
// A call's answer this young is still true.
constexpr milliseconds kFreshCall{1000};
// A process let go ends at once; one that has not ended by then is ended.
constexpr milliseconds kEnding{200};

bool Playing(char request) {
    return request == bell::kPlayFile || request == bell::kPlayChime;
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
    answered_ = false;
    return true;
}

void BellProcess::Stop() {
    End(false);
}

void BellProcess::End(bool stuck) {
    if (socket_ < 0) {
        return;
    }
    ::close(socket_);  // the process lets the server go and ends
    socket_ = -1;
    owed_.clear();
    soundEnd_ = {};
    // Reaped here, so no finished process lingers; one that does not end
    // promptly is stuck, and is ended, and one known stuck is ended at once
    // (a stopped process never reads that its socket closed). Never waited
    // on for long: one stuck past a kill is reaped later.
    const pid_t pid = std::exchange(pid_, -1);
    auto deadline = Clock::now() + kEnding;
    bool killed = stuck;
    if (stuck) {
        ::kill(pid, SIGKILL);
    }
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

bool BellProcess::Send(char request, const std::string& text, bool start) {
    std::string packet(1, request);
    packet += text;
    // Twice: a process that has ended since (killed, or crashed) is started afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (socket_ < 0 && !(start && Start())) {
            return false;
        }
        ssize_t sent;
        do {
            // Never waited on: a process that has stopped reading is stuck.
            sent = ::send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent == static_cast<ssize_t>(packet.size())) {
            owed_.push_back({request, Clock::now()});
            return true;
        }
        End(true);  // ended, or no longer reading
    }
    return false;
}

bool BellProcess::Read(Clock::time_point deadline) {
    while (socket_ >= 0 && !owed_.empty()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd ready{socket_, POLLIN, 0};
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled != 1) {
            break;  // nothing more yet
        }
        char answer[16];
        ssize_t got;
        do {
            got = ::recv(socket_, answer, sizeof answer, MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        // Closed, or an answer that no request is answered by: a process
        // that ended or does not speak our language, as without a server.
        if (got <= 0 || !Take(owed_.front(), std::string(answer, static_cast<std::size_t>(got)))) {
            End(true);
            return false;
        }
        owed_.pop_front();
        answered_ = true;
    }
    if (!owed_.empty() && Clock::now() - owed_.front().asked > kGiveUp) {
        End(true);
        return false;
    }
    return true;
}

bool BellProcess::Take(const Question& question, const std::string& answer) {
    switch (question.request) {
        case bell::kPrepare:
            return answer == std::string(1, bell::kPrepared);
        case bell::kAnyCall:
            if (answer.size() != 1 || (answer[0] != 0 && answer[0] != 1)) {
                return false;
            }
            call_ = answer[0] == 1;
            callAt_ = question.asked;
            return true;
        case bell::kCloseIfIdle:
            return answer == std::string(1, 1);
        default: {
            std::int64_t left = 0;
            const char result = answer.empty() ? 0 : answer[0];
            if (answer.size() != 1 + sizeof left ||
                (result != static_cast<char>(PlayResult::Playing) &&
                 result != static_cast<char>(PlayResult::Unplayable) &&
                 result != static_cast<char>(PlayResult::NoOutput))) {
                return false;
            }
            std::memcpy(&left, answer.data() + 1, sizeof left);
            soundEnd_ = Clock::now() + milliseconds(std::max<std::int64_t>(0, left));
            return true;
        }
    }
}

bool BellProcess::Owes(char request) const {
    return std::any_of(owed_.begin(), owed_.end(), [request](const Question& q) {
        return q.request == request || (Playing(request) && Playing(q.request));
    });
}

bool BellProcess::Play(const std::string& request) {
    Read(Clock::now());
    const bool up = socket_ >= 0 && answered_;
    if (!Send(request[0], request.substr(1), true)) {
        return false;
    }
    if (!up) {
        return true;  // a process just started: its answer is read later
    }
    // One that is up answers at once; one that does not is stuck (stopped,
    // or hung), and a fresh process plays the bell instead.
    if (Read(Clock::now() + kWait) && !Owes(bell::kPlayChime)) {
        return true;
    }
    End(true);
    return Send(request[0], request.substr(1), true);
}

void BellProcess::Prepare() {
    if (Send(bell::kPrepare, {}, true)) {
        Send(bell::kAnyCall, {}, false);  // its answer is there as a bell falls due
    }
}

bool BellProcess::PlayFile(const std::filesystem::path& path, const std::string& name) {
    std::string request(1, bell::kPlayFile);
    request += name;
    request.push_back('\0');
    request.append(path.string());
    if (request.size() > bell::kLargestRequest || name.find('\0') != std::string::npos) {
        return PlayChime(name.substr(0, name.find('\0')));
    }
    return Play(request);
}

bool BellProcess::PlayChime(const std::string& name) {
    const std::string request = std::string(1, bell::kPlayChime) + name;
    return request.size() <= bell::kLargestRequest && Play(request);
}

bool BellProcess::AnyCall() {
    const auto now = Clock::now();
    Read(now);
    if (call_ && !Owes(bell::kAnyCall) && now - callAt_ <= kFreshCall) {
        return *call_;
    }
    const bool up = socket_ >= 0 && answered_;
    if (!Owes(bell::kAnyCall) && !Send(bell::kAnyCall, {}, true)) {
        return false;
    }
    Read(Clock::now() + kWait);
    if (Owes(bell::kAnyCall)) {
        if (up) {
            End(true);  // stuck: the bell after it starts a fresh one
        }
        return false;  // not known: not busy
    }
    return call_.value_or(false);
}

milliseconds BellProcess::Remaining() {
    const auto now = Clock::now();
    Read(now);
    // A play still owed an answer may play a whole chime from any moment:
    // asked again once the answer is due.
    const milliseconds owed = Owes(bell::kPlayChime) ? kGiveUp : milliseconds(0);
    return std::max(owed, std::chrono::duration_cast<milliseconds>(soundEnd_ - now));
}

void BellProcess::CloseIfIdle() {
    Read(Clock::now());
    if (socket_ >= 0 && answered_) {
        Send(bell::kCloseIfIdle, {}, false);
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
