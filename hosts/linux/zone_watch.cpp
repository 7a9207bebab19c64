#include "hosts/linux/zone_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstring>

namespace linuxhost {

ZoneWatch::ZoneWatch(const std::string& folder, const std::string& name,
                     std::function<void()> changed, QObject* parent)
    : QObject(parent), name_(name), changed_(std::move(changed)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder, not the link: a watch on the link would follow it to the
    // zone file it names, which a new link leaves untouched.
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(),
                                       IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0) {
        return;  // no watch: the zone is still read afresh at each tick
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
}

ZoneWatch::~ZoneWatch() {
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void ZoneWatch::Read() {
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* eventName = buffer + at + sizeof event;
            // Events lost to a full queue may have held ours.
            ours =
                ours || (event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && name_ == eventName);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    if (ours) {
        changed_();
    }
}

}  // namespace linuxhost
