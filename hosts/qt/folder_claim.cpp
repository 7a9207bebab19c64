/*
 * Keeps one program per current directory. A non-blocking exclusive lock in the runtime directory
 * decides which start is first, and that start listens on a Unix socket beside the lock. A later
 * start fails to get the lock, connects to the socket and sends a line of the form "show <token>",
 * retrying for up to five seconds while the first may not be listening yet. AnswerLaterStarts
 * reads such lines from the Qt event loop, hands the token to a callback and replies "ok" so the
 * asker knows it was heard. ClaimCurrentFolder must run first, since AnswerLaterStarts watches the
 * descriptor it returns.
 */
#include "hosts/qt/folder_claim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qthost {

namespace {

// Both the lock and the socket live in the user's own runtime directory,
// which nobody else can enter.
std::string FolderName() {
    // Only an absolute runtime path is accepted; a relative one would be resolved against the
    // current directory.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder {};
    if (runtime == nullptr || runtime[0] != '/' || ::stat(".", &folder) != 0) {
        return {};
    }
    char name[64];
    // The device and inode of "." name the folder, so any spelling of the same directory gives the
    // same name; 64 bytes hold the prefix and two 64-bit numbers in hex.
    std::snprintf(name, sizeof name, "/selvantora-%llx-%llx",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return runtime + std::string(name);
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, which is copied below with it, so a path as
    // long as sun_path or longer is refused rather than cut short.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Tells the first program to show itself; true once it has said so.
bool AskToShow(const std::string& path) {
    sockaddr_un address{};
    if (!SocketAddress(path, address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool answered = false;
    // A refused connection returns false, which the caller takes to mean the first program is not
    // listening yet.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        if (token == nullptr) {
            token = std::getenv("DESKTOP_STARTUP_ID");
        }
        const std::string request = std::string("show ") + (token ? token : "") + "\n";
        // Any reply within three seconds counts as an answer; its contents are not checked.
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            pollfd reply{fd, POLLIN, 0};
            char ok[4] = {};
            answered = ::poll(&reply, 1, 3000) == 1 && ::read(fd, ok, sizeof ok) > 0;
        }
    }
    ::close(fd);
    return answered;
}

}  // namespace

FolderClaim ClaimCurrentFolder() {
    FolderClaim claim;
    const std::string name = FolderName();
    if (name.empty()) {
        return claim;
    }
    // The lock file is never removed; only the flock on it matters, so a file left behind holds
    // nothing.
    const int lock = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        return claim;
    }
    // Held for the program's life; the system lets go when it ends, however.
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
        const std::string path = name + ".socket";
        sockaddr_un address{};
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0 && SocketAddress(path, address)) {
            ::unlink(path.c_str());  // a crashed program's
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, 4) == 0) {
                claim.listenFd = fd;
                return claim;
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
        // Still a first start, with listenFd left at -1, when the socket cannot be set up; later
        // starts then find the lock held but nobody to ask.
        return claim;
    }
    ::close(lock);
    // Another program holds the folder. It may be starting still and not
    // yet listening: ask again for a little while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The ask is retried every 100 ms until it is answered or five seconds pass; either way, this
    // start reports that it is not first.
    while (!AskToShow(name + ".socket") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    claim.first = false;
    return claim;
}

void AnswerLaterStarts(const FolderClaim& claim, QObject* parent,
                       std::function<void(const std::string& token)> show) {
    if (claim.listenFd < 0) {
        return;
    }
    // The notifier fires on the Qt event loop when a connection is pending, and being parented it
    // is deleted with parent.
    auto* notifier = new QSocketNotifier(claim.listenFd, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [fd = claim.listenFd, show] {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        // A short request; a caller that sends nothing is not waited for long.
        std::string request;
        char buffer[256];
        pollfd readable{client, POLLIN, 0};
        // Reading stops at the first newline, at 1024 bytes, or when 500 ms pass with nothing to
        // read, so each wait holds up the event loop for a bounded time.
        while (request.find('\n') == std::string::npos && request.size() < 1024 &&
               ::poll(&readable, 1, 500) == 1) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // Only requests starting with "show " are acted on. For "show abc\n", end is 8 and the
        // token is substr(5, 3), "abc"; without a newline the rest of the request is taken.
        if (request.rfind("show ", 0) == 0) {
            const std::size_t end = request.find('\n');
            show(request.substr(5, end == std::string::npos ? std::string::npos : end - 5));
            // The reply lets the asker's poll return; a failed write is ignored because the client
            // is closed next anyway.
            [[maybe_unused]] const ssize_t written = ::write(client, "ok\n", 3);
        }
        ::close(client);
    });
}

}  // namespace qthost
