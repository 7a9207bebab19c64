#include "hosts/qt/qt_host.h"

#include <sys/timerfd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "hosts/audio/bell_process.h"
#include "hosts/linux/autostart.h"
#include "hosts/linux/background_portal.h"
#include "hosts/linux/busy.h"
#include "hosts/linux/zone_watch.h"
#include "hosts/qt/dialog_view.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/windows_order.h"

namespace qthost {

namespace {

std::int64_t BootClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::filesystem::path ProgramFile() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::int64_t WallClockMs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

QtHost::QtHost()
    : bells_(audio::BellHelperBeside(ProgramFile(), SELVANTORA_LIBEXECDIR)),
      timers_([this] { return TickCount(); }, [] { return WallClockMs(); },
              [this](std::optional<std::int64_t> inMs) { WakeUpIn(inMs); }) {
    wakeUpFd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wakeUpFd_ < 0) {
        throw std::runtime_error("no timer on the boot clock");
    }
    wakeUp_ = new QSocketNotifier(wakeUpFd_, QSocketNotifier::Read, this);
    connect(wakeUp_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeUpFd_, &expirations, sizeof expirations);
        timers_.DeliverDue();
    });
    // The kernel cancels this timer whenever the wall clock is set: the
    // windows are told at once, so a tick asleep until a bell wakes for it.
    clockSetFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockSetFd_ >= 0) {
        WatchClockSet();
        clockSet_ = new QSocketNotifier(clockSetFd_, QSocketNotifier::Read, this);
        connect(clockSet_, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (::read(clockSetFd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
                WatchClockSet();
                TellTimeChanged();
            }
        });
    }
    // A new zone moves every local bell, as a set clock does.
    new linuxhost::ZoneWatch(
        "/etc", "localtime", [this] { TellTimeChanged(); }, this);
    // The sound server is reached only a little before a bell, and let go
    // after it unless a meditation or reminder runs.
    soundLook_.setSingleShot(true);
    connect(&soundLook_, &QTimer::timeout, this, [this] {
        const auto now = std::chrono::steady_clock::now();
        soundLife_.Heard(now, bells_.Remaining());
        switch (soundLife_.At(now, blocked_)) {
            case platform::SoundLifetime::Step::Wait:
                LookAtSoundLater();
                break;
            case platform::SoundLifetime::Step::CloseStream:
                bells_.CloseIfIdle();
                break;
            case platform::SoundLifetime::Step::LetGo:
                bells_.Stop();  // the bell process ends, and all it loaded with it
                break;
        }
    });
}

QtHost::~QtHost() {
    delete wakeUp_;
    ::close(wakeUpFd_);
    delete clockSet_;
    if (clockSetFd_ >= 0) {
        ::close(clockSetFd_);
    }
}

void QtHost::TellTimeChanged() {
    for (const Open& o : std::vector<Open>(open_)) {
        o.dialog->TimeChanged();
    }
}

void QtHost::WatchClockSet() {
    // Never due: only the cancellation matters.
    itimerspec when{};
    when.it_value.tv_sec = std::numeric_limits<std::int32_t>::max();
    ::timerfd_settime(clockSetFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

void QtHost::WakeUpIn(std::optional<std::int64_t> inMs) {
    itimerspec when{};
    if (inMs) {
        // Absolute, so the time spent getting here is not added; never zero,
        // which would disarm.
        const std::int64_t at = BootClockNs() + *inMs * 1000000 + 1;
        when.it_value.tv_sec = static_cast<time_t>(at / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(at % 1000000000);
    }
    ::timerfd_settime(wakeUpFd_, inMs ? TFD_TIMER_ABSTIME : 0, &when, nullptr);
}

std::int64_t QtHost::TickCount() {
    return BootClockNs() / 1000000;
}

std::int64_t QtHost::Time() {
    // Not time(): it reads the kernel's coarse clock, which turns the second
    // a few milliseconds late, after the tick that should show it.
    return WallClockMs() / 1000;
}

std::int64_t QtHost::TimeMs() {
    return WallClockMs();
}

platform::LocalTime QtHost::ToLocal(std::int64_t time) {
    // The clock asks twice a second; the second half of a second gets the
    // first half's answer, without looking at the zone file again.
    if (lastLocal_ && lastLocal_->first == time) {
        return lastLocal_->second;
    }
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // localtime_r alone keeps the zone it first read; tzset looks again (a
    // stat of the zone file), so travel and a new zone file show within a second.
    ::tzset();
    localtime_r(&t, &local);
    platform::LocalTime out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
    out.weekday = local.tm_wday;
    lastLocal_.emplace(time, out);
    return out;
}

// --- Window timers ---------------------------------------------------------------

void QtHost::SetTimer(platform::Dialog& owner, unsigned id, std::uint32_t periodMs,
                      platform::TimerPhase phase) {
    timers_.Set(owner, id, periodMs, phase);
}

void QtHost::KillTimer(platform::Dialog& owner, unsigned id) {
    timers_.Kill(owner, id);
}

void QtHost::KillAllTimers(platform::Dialog& owner) {
    timers_.KillAll(owner);
}

void QtHost::Sleep(std::uint32_t ms) {
    // The program handles nothing meanwhile: its timers and signals (our
    // notifiers) and the user's input stay queued for afterwards. The windows
    // still show what the program has set, are drawn when uncovered, and
    // answer the window manager's pings, so no desktop calls them hung.
    // One may go meanwhile (a later start's request given up on).
    std::vector<QPointer<QSocketNotifier>> held;
    for (QSocketNotifier* notifier : findChildren<QSocketNotifier*>()) {
        if (notifier->isEnabled()) {
            notifier->setEnabled(false);
            held.push_back(notifier);
        }
    }
    blocked_ = true;
    {
        // The window minimised, restored or covered meanwhile is held too.
        const platform::ProgramAsleep asleep;
        QEventLoop wait;
        QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &wait,
                           &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    blocked_ = false;
    for (const QPointer<QSocketNotifier>& notifier : held) {
        if (notifier) {
            notifier->setEnabled(true);
        }
    }
    QMetaObject::invokeMethod(this, &QtHost::DeliverHeld, Qt::QueuedConnection);
    if (quitWhenUnblocked_) {
        // Once the handler that slept has returned.
        quitWhenUnblocked_ = false;
        QMetaObject::invokeMethod(this, &QtHost::RequestQuit, Qt::QueuedConnection);
    }
}

void QtHost::DeliverHeld() {
    // Once the handler that slept has returned: the timers due meanwhile, one
    // a turn of the loop, then what the windows told meanwhile.
    if (blocked_) {
        return;  // a sleep in the same handler, which asks again as it ends
    }
    if (timers_.DeliverDue()) {
        QMetaObject::invokeMethod(this, &QtHost::DeliverHeld, Qt::QueuedConnection);
        return;
    }
    for (const Open& o : std::vector<Open>(open_)) {
        o.dialog->DeliverHeld();
    }
}

// --- Dialogs ---------------------------------------------------------------------

DialogView* QtHost::ViewOf(const platform::Dialog& dialog) const {
    for (const Open& o : open_) {
        if (o.dialog == &dialog) {
            return o.view;
        }
    }
    return nullptr;
}

void QtHost::RunModalLoop(platform::Dialog& dialog) {
    QWidget* owner = open_.empty() ? nullptr : open_.back().view;
    auto* view = new DialogView(dialog, owner);
    QEventLoop loop;
    open_.push_back({&dialog, view, &loop});
    if (onViewShown) {
        onViewShown(*view);
    }
    if (owner == nullptr && startMinimized) {
        view->setAttribute(Qt::WA_ShowWithoutActivating);
        view->setWindowState(Qt::WindowMinimized);
    }
    view->show();
    // The platform focuses the first tab stop when a dialog opens.
    for (QWidget* widget : view->Widgets()) {
        if (widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
    }
    view->ApplyFocusRequest();
    if (!dialog.HasEnded()) {
        loop.exec();
    }
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [&](const Open& o) { return o.dialog == &dialog; }),
                open_.end());
    view->AllowClose();
    view->hide();
    delete view;
}

bool QtHost::StillOpen() const {
    return !open_.empty() && !quitting_ && !open_.front().dialog->HasEnded();
}

bool QtHost::BringToFront(const std::string& activationToken) {
    if (!StillOpen()) {
        return false;  // closing
    }
    QWidget* main = open_.front().view;
    if (main->isMinimized()) {
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    }
    main->show();
    QWidget* top = open_.back().view;
    top->raise();
    if (!activationToken.empty()) {
        // Qt hands it to the compositor with the next activation.
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    top->activateWindow();
    return true;
}

void QtHost::DialogEnded(platform::Dialog& dialog) {
    for (const Open& o : open_) {
        if (o.dialog == &dialog) {
            o.loop->quit();
        }
    }
}

void QtHost::DialogGone(platform::Dialog& dialog) {
    // Only a dialog whose loop is running can be open here, and its loop
    // holds it until it ends; nothing to forget.
    DialogEnded(dialog);
}

void QtHost::RequestQuit() {
    if (blocked_) {
        quitWhenUnblocked_ = true;
        return;
    }
    quitting_ = true;
    // A box left up would hold the whole stack of loops below it.
    for (QMessageBox* box : boxes_) {
        box->done(QMessageBox::Ok);
    }
    const std::vector<Open> open = open_;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        it->dialog->UserClose();
    }
}

int QtHost::MessageBox(const platform::MessageBoxRequest& request) {
    if (quitting_) {
        return platform::kIdOk;  // nobody is there to read it
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
        case platform::MessageIcon::Exclamation:
            icon = QMessageBox::Warning;
            break;
        case platform::MessageIcon::Information:
            icon = QMessageBox::Information;
            break;
        case platform::MessageIcon::Question:
            icon = QMessageBox::Question;
            break;
        case platform::MessageIcon::Stop:
            icon = QMessageBox::Critical;
            break;
        case platform::MessageIcon::None:
            break;
    }
    QWidget* owner = request.owner ? ViewOf(*request.owner) : nullptr;
    QMessageBox box(icon, QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::Ok, owner);
    boxes_.push_back(&box);
    box.exec();  // a nested loop: the timers go on
    std::erase(boxes_, &box);
    return platform::kIdOk;
}

bool QtHost::PlaySound(const platform::SoundRequest& request) {
    // A file that cannot be played rings the chime: the bell process sees to it.
    const bool played = request.source == platform::SoundRequest::Source::File
                            ? bells_.PlayFile(platform::ResolvePath(request.fileName), request.bell)
                            : bells_.PlayChime(request.bell);
    LookAtSoundLater();
    return played;
}

void QtHost::ReadySound() {
    bells_.Prepare();
    soundLife_.Readied(std::chrono::steady_clock::now());
    LookAtSoundLater();
}

void QtHost::HoldSound(bool on) {
    if (on == soundLife_.Holding()) {
        return;
    }
    soundLife_.Held(on);
    if (on) {
        bells_.Prepare();
    } else {
        LookAtSoundLater();
    }
}

void QtHost::LookAtSoundLater() {
    const auto now = std::chrono::steady_clock::now();
    soundLife_.Heard(now, bells_.Remaining());
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(soundLife_.NextLook(now, blocked_) - now);
    soundLook_.start(static_cast<int>(std::min<long long>(wait.count(), INT_MAX)));
}

void QtHost::OpenDocument(const std::string& target) {
    // The page installed with the program, for a start in a folder without it.
    const platform::Document document = platform::DocumentFor(
        target, std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
                    SELVANTORA_DATADIR / "selvantora");
    if (!document.address.empty()) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(document.address)));
    } else if (!document.file.empty()) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromStdString(document.file.string())));
    }
}

platform::BusyReason QtHost::UserBusy() {
    const bool call = bells_.AnyCall();
    if (!soundLook_.isActive() && !soundLife_.Holding()) {
        LookAtSoundLater();  // the listing's connection goes in time too
    }
    if (call) {
        return platform::BusyReason::Call;
    }
    if (linuxhost::FocusedWindowFullScreen()) {
        return platform::BusyReason::FullScreen;
    }
    if (linuxhost::DoNotDisturb()) {
        return platform::BusyReason::DoNotDisturb;
    }
    return platform::BusyReason::None;
}

bool QtHost::StartsAtLogin() {
    return linuxhost::StartsAtLoginIn(linuxhost::AutostartEntryPath(),
                                      platform::CurrentDirectory());
}

bool QtHost::SetStartAtLogin(bool on) {
    const std::filesystem::path entry = linuxhost::AutostartEntryPath();
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::filesystem::path folder = platform::CurrentDirectory();
    if (linuxhost::InSandbox()) {
        // The portal makes the desktop's entry; what it granted is noted in
        // the sandbox's own autostart folder, which the desktop never reads,
        // so the box shows it next time.
        backgroundPortal_.Request(on, {QString::fromStdString(program), "--minimized"},
                                  [entry, program, folder](bool autostart) {
                                      autostart
                                          ? linuxhost::WriteAutostartEntry(entry, program, folder)
                                          : linuxhost::RemoveAutostartEntry(entry);
                                  });
        return true;
    }
    return on ? linuxhost::WriteAutostartEntry(entry, program, folder)
              : linuxhost::RemoveAutostartEntry(entry);
}

void QtHost::KeepSystemAwake(bool on) {
    keepAwake_.Set(on);
}

int QtHost::CollateNoCase(std::string_view a, std::string_view b) {
    // The Windows program's order, so a position in a list stored in the
    // settings file means the same file on both systems.
    return platform::CompareAsWindowsLists(a, b);
}

void QtHost::DrawIcon(platform::Dialog& dialog, int x, int y) {
    if (DialogView* view = ViewOf(dialog)) {
        QPainter painter(view);
        painter.drawPixmap(x, y, view->windowIcon().pixmap(32, 32));
    }
}

}  // namespace qthost
