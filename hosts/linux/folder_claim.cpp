#include "hosts/linux/folder_claim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace linuxhost {

namespace {

// The lock and the socket live in the user's own runtime directory, which
// nobody else can enter: where Qt keeps its own, XDG_RUNTIME_DIR or, without
// a usable one, a folder of the user's in the temporary folder, with Qt's
// checks of its owner and mode.
std::string FolderName() {
    const QByteArray runtime =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    struct stat folder {};
    if (runtime.isEmpty() || runtime[0] != '/' || ::stat(".", &folder) != 0) {
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "/selvantora-%llx-%llx",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return runtime.toStdString() + name;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Tells the first program to show itself, or with `show` false only asks
// whether it runs on; true once it has said so.
bool Ask(const std::string& path, bool show) {
    sockaddr_un address{};
    if (!SocketAddress(path, address)) {
        return false;
    }
    // Never blocking: a first program that is stopped with its queue full
    // would otherwise hold this start for good.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        if (token == nullptr) {
            token = std::getenv("DESKTOP_STARTUP_ID");
        }
        const std::string request =
            show ? std::string("show ") + (token ? token : "") + "\n" : std::string("here\n");
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            pollfd reply{fd, POLLIN, 0};
            char ok[4] = {};
            answered = ::poll(&reply, 1, 3000) == 1 && ::read(fd, ok, sizeof ok) > 0;
        }
    }
    ::close(fd);
    return answered;
}

// The lock on `path`, held, or -1 when another program holds it. A lock file
// removed by a program that closed just as it was opened is not the lock:
// the file at the path now is.
int TakeLock(const std::string& path, bool& held) {
    held = false;
    for (int tries = 0; tries < 10; ++tries) {
        const int lock = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) {
            return -1;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            held = errno == EWOULDBLOCK;
            ::close(lock);
            return -1;
        }
        struct stat locked {
        }, now{};
        if (::fstat(lock, &locked) == 0 && ::stat(path.c_str(), &now) == 0 &&
            locked.st_dev == now.st_dev && locked.st_ino == now.st_ino) {
            // Marked sticky, so the runtime folder's cleaners leave it to a
            // program that runs for weeks.
            ::fchmod(lock, S_ISVTX | S_IRUSR | S_IWUSR);
            return lock;
        }
        ::close(lock);
    }
    return -1;
}

// A descriptor closed as its owner goes, after what watches it.
struct OwnedFd {
    int fd;
    ~OwnedFd() { ::close(fd); }
};

// A later start asking, answered without ever waiting for it.
class Asker : public QObject {
  public:
    Asker(int fd, QObject* parent, std::function<bool(const std::string&, bool)> show)
        : QObject(parent),
          fd_{fd},
          notifier_(fd, QSocketNotifier::Read, this),
          show_(std::move(show)) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
        // One that says nothing, or too slowly, is not kept; while the
        // program sleeps its notifier is held, and the asker waits with it.
        giveUp_.setSingleShot(true);
        connect(&giveUp_, &QTimer::timeout, this, [this] {
            if (notifier_.isEnabled()) {
                deleteLater();
            } else {
                giveUp_.start();
            }
        });
        giveUp_.start(std::chrono::seconds(2));
    }

  private:
    void Read() {
        char buffer[256];
        const ssize_t got = ::recv(fd_.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (got > 0) {
            request_.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t end = request_.find('\n');
        if (end == std::string::npos && got > 0 && request_.size() < 1024) {
            return;  // more to come
        }
        giveUp_.stop();
        notifier_.setEnabled(false);
        // A program closing says nothing, and the asker starts in its place.
        const bool show = request_.rfind("show ", 0) == 0;
        if (end != std::string::npos && (show || request_.substr(0, end) == "here") &&
            show_(show ? request_.substr(5, end - 5) : std::string(), show)) {
            // The asker may have hung up: that must not end this program.
            [[maybe_unused]] const ssize_t sent = ::send(fd_.fd, "ok\n", 3, MSG_NOSIGNAL);
        }
        deleteLater();
    }

    OwnedFd fd_;
    QSocketNotifier notifier_;
    QTimer giveUp_;
    std::function<bool(const std::string&, bool)> show_;
    std::string request_;
};

}  // namespace

FolderClaim ClaimCurrentFolder(bool showFirst) {
    FolderClaim claim;
    const std::string name = FolderName();
    if (name.empty()) {
        return claim;
    }
    const std::string lockPath = name + ".lock", socketPath = name + ".socket";
    // Another program may hold the folder; it may be starting still and not
    // yet listening, or closing: ask for a little while, and take the folder
    // should it let go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        bool held = false;
        claim.lockFd = TakeLock(lockPath, held);
        if (claim.lockFd >= 0) {
            break;
        }
        if (!held) {
            return claim;  // no lock to be had here: every start is a first
        }
        if (Ask(socketPath, showFirst) || std::chrono::steady_clock::now() >= until) {
            claim.first = false;
            return claim;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The lock is held for the program's life; the system lets go when it
    // ends, however.
    claim.lockPath = lockPath;
    sockaddr_un address{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && SocketAddress(socketPath, address)) {
        ::unlink(socketPath.c_str());  // a crashed program's
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::chmod(socketPath.c_str(), S_ISVTX | S_IRUSR | S_IWUSR) == 0 &&
            ::listen(fd, SOMAXCONN) == 0) {
            claim.listenFd = fd;
            claim.socketPath = socketPath;
            return claim;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return claim;
}

void ReleaseFolder(const FolderClaim& claim) {
    // While the lock is still held, so a start now finds either both or none.
    if (!claim.socketPath.empty()) {
        ::unlink(claim.socketPath.c_str());
    }
    if (!claim.lockPath.empty()) {
        ::unlink(claim.lockPath.c_str());
    }
}

void AnswerLaterStarts(const FolderClaim& claim, QObject* parent,
                       std::function<bool(const std::string& token, bool show)> show) {
    if (claim.listenFd < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(claim.listenFd, QSocketNotifier::Read, parent);
    QObject::connect(
        notifier, &QSocketNotifier::activated, parent, [fd = claim.listenFd, parent, show] {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                new Asker(client, parent, show);
            }
        });
}

}  // namespace linuxhost
