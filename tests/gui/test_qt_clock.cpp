// The Qt host's clocks: window timers on the boot clock, a new time zone.
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using platform::ControlKind;

// Whether this process holds a timerfd on the given clock.
bool ProcessHasTimerOn(clockid_t clock) {
    QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        // An anonymous inode's link names no file: read it raw.
        char target[64] = {};
        const std::string path = fds.filePath(fd).toStdString();
        if (::readlink(path.c_str(), target, sizeof target - 1) <= 0 ||
            std::string(target) != "anon_inode:[timerfd]") {
            continue;
        }
        QFile info("/proc/self/fdinfo/" + fd);
        if (info.open(QIODevice::ReadOnly) &&
            info.readAll().contains(QString("clockid: %1\n").arg(clock).toLatin1())) {
            return true;
        }
    }
    return false;
}

long long BootClockMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// A dialog that notes on the boot clock when it set its 100 ms timer and when
// each tick reached it.
class TickProbe : public platform::Dialog {
  public:
    static constexpr long long kPeriodMs = 100;
    static constexpr std::size_t kTicks = 5;
    TickProbe() : platform::Dialog(layout_) { OnTimerEvent(&TickProbe::OnTimer); }
    bool OnInitDialog() override {
        setAtMs = BootClockMs();
        SetTimer(1, static_cast<std::uint32_t>(kPeriodMs));
        return true;
    }
    void OnTimer(unsigned) {
        atMs.push_back(BootClockMs());
        if (atMs.size() == kTicks) {
            EndDialog(platform::kIdOk);
        }
    }
    long long setAtMs = 0;
    std::vector<long long> atMs;

  private:
    static inline const platform::DialogTemplate layout_ = [] {
        platform::DialogTemplate t;
        t.id = 900;
        t.caption = "Ticks";
        return t;
    }();
};

// The window timers run on the boot clock, which counts a suspend, and keep
// their period on it. A busy machine only makes ticks late, so the bounds are
// what a wrong period breaks: a shorter one brings a tick before its time, and
// one half as long again as asked makes the last tick 250 ms late.
TEST(QtHostClock, WindowTimersKeepTheirPeriodOnTheBootClock) {
    qthost::QtHost host;
    platform::SetCurrentHost(&host);
    const long long before = BootClockMs();
    const long long tick = host.TickCount();
    EXPECT_LE(before, tick);
    EXPECT_LE(tick, BootClockMs());
    // The clocks agree on a machine never suspended; the kind of the timer
    // that wakes the host is what tells them apart.
    EXPECT_TRUE(ProcessHasTimerOn(CLOCK_BOOTTIME));
    TickProbe probe;
    // Ticks that never come fail here rather than hang.
    QObject guard;
    QTimer::singleShot(10000, &guard, [&probe] {
        if (!probe.HasEnded()) {
            probe.EndDialog(platform::kIdCancel);
        }
    });
    EXPECT_EQ(probe.DoModal(), platform::kIdOk);
    platform::SetCurrentHost(nullptr);
    ASSERT_EQ(probe.atMs.size(), TickProbe::kTicks);
    // Each tick is due a whole number of periods after the timer was set, and
    // none comes before its time.
    for (std::size_t i = 0; i < TickProbe::kTicks; ++i) {
        const long long due = TickProbe::kPeriodMs * static_cast<long long>(i + 1);
        EXPECT_GE(probe.atMs[i] - probe.setAtMs, due) << "tick " << i;
    }
    const long long span = TickProbe::kPeriodMs * static_cast<long long>(TickProbe::kTicks);
    const long long lastLate = probe.atMs.back() - probe.setAtMs - span;
    EXPECT_LT(lastLate, span / 2);
}

// 2026-12-12 12:00:00 UTC: 12 o'clock in London, 21 o'clock in Tokyo.
constexpr std::int64_t kNoonUtc = 1797076800;

int HourIn(qthost::QtHost& host, int second) {
    return host.ToLocal(kNoonUtc + second).hour;
}

// Travel, or a new zone file, shows in the clock and the bells within a
// second (the tick's next second), not at the next start.
// Puts TZ back, and takes away the stand-in zone files, however the test ends.
class ZoneRestorer {
  public:
    ZoneRestorer() : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {}
    ~ZoneRestorer() {
        for (int i = 0; i < mounts; ++i) {
            ::umount("/etc/localtime");
        }
        if (had_) {
            qputenv("TZ", saved_);
        } else {
            qunsetenv("TZ");
        }
        ::tzset();
    }
    int mounts = 0;

  private:
    QByteArray saved_;
    bool had_;
};

TEST(QtHostClock, FollowsAChangeOfTimeZoneWithinASecond) {
    qthost::QtHost host;
    ZoneRestorer restore;
    // Each a second after the one before, as the ticks ask.
    qputenv("TZ", "Etc/UTC");
    EXPECT_EQ(HourIn(host, 0), 12);
    qputenv("TZ", "Asia/Tokyo");
    EXPECT_EQ(HourIn(host, 1), 21);

    // The desktop's way: no TZ, and the system's zone file replaced. A mount
    // namespace of this thread's own stands in for the system's file.
    qunsetenv("TZ");
    if (::geteuid() != 0) {
        GTEST_SKIP() << "standing in for the system's zone file takes root";
    }
    ASSERT_TRUE(::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        << "no mount namespace to stand in for the system's zone file";
    int second = 2;
    for (const auto& [zone, hour] : {std::pair{"Etc/UTC", 12}, std::pair{"Asia/Tokyo", 21}}) {
        const std::string file = std::string("/usr/share/zoneinfo/") + zone;
        ASSERT_EQ(::mount(file.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr), 0) << zone;
        ++restore.mounts;
        EXPECT_EQ(HourIn(host, second++), hour) << zone;
    }
}

}  // namespace
