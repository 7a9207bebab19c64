// Notices the system's time zone being changed: the zone is a link in /etc,
// replaced whole (or rewritten) when the user or the desktop moves zone.
// Every local bell moves with it, as when the clock is set.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

namespace linuxhost {

class ZoneWatch : public QObject {
  public:
    // Calls `changed` when `name` in `folder` is created, replaced, rewritten
    // or removed; nothing else in the folder wakes the program for long.
    ZoneWatch(const std::string& folder, const std::string& name, std::function<void()> changed,
              QObject* parent = nullptr);
    ~ZoneWatch() override;
    ZoneWatch(const ZoneWatch&) = delete;
    ZoneWatch& operator=(const ZoneWatch&) = delete;

  private:
    void Read();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::string name_;
    std::function<void()> changed_;
};

}  // namespace linuxhost
