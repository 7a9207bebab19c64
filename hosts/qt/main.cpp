// The desktop program: one main window. Its options answer what packagers
// and shells ask of every program, and start it minimised with the desktop;
// Qt reads its own, and any other argument is ignored.
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/timer_app.h"
#include "hosts/linux/folder_claim.h"
#include "hosts/qt/images.h"
#include "hosts/qt/qt_host.h"
#include "platform/files.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written =
        ::send(g_signalPipe[1], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    errno = saved;
}

constexpr const char* kUsage =
    "Usage: selvantora [--minimized] [-h | --help | -V | --version]\n"
    "A meditation timer with bells, in one window.\n"
    "\n"
    "Selvantora works in the current directory: it keeps its settings in the\n"
    "file selvantora.2sx there, offers every *.wav file there as a bell, and\n"
    "opens the help page selvantorahelp.html from there. Started from the\n"
    "desktop's menu, it runs in ~/.local/share/selvantora.\n"
    "\n"
    "      --minimized  start with the window minimised, as at login; where\n"
    "                   Selvantora already runs, leave it as it is\n"
    "  -h, --help       show this text and exit\n"
    "  -V, --version    show the version and licence and exit\n"
    "\n"
    "Qt's own options (such as -platform) are Qt's; any other argument is\n"
    "ignored.\n";

constexpr const char* kVersion =
    "selvantora " SELVANTORA_VERSION
    "\n"
    "Copyright (C) 2026 The Selvantora developers\n"
    "License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The text --help or --version asks for, or null to start the window.
const char* AnswerFor(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return kUsage;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            return kVersion;
        }
    }
    return nullptr;
}

bool Minimized(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minimized") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before anything else: no window, no file, no display needed.
    if (const char* answer = AnswerFor(argc, argv)) {
        const bool written = std::fputs(answer, stdout) >= 0 && std::fflush(stdout) == 0;
        if (!written) {
            std::perror("selvantora: writing to standard output");
        }
        return written ? 0 : 1;
    }
    // A second start in a folder where the program runs shows that one and
    // ends, having read and written nothing; one at login leaves it as it is.
    const bool minimized = Minimized(argc, argv);
    const linuxhost::FolderClaim claim = linuxhost::ClaimCurrentFolder(!minimized);
    if (!claim.first) {
        return 0;
    }
    // The window repaints a line of text once a second. Through X shared
    // memory each repaint comes back as a completion event that wakes two
    // threads; a plain image request of that size costs nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Selvantora");
    // Ties the window to its menu entry and icon, as Wayland's app id.
    QGuiApplication::setDesktopFileName("org.selvantora.Selvantora");
    QApplication::setWindowIcon(qthost::AppIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    platform::CaptureCurrentDirectory();
    qthost::QtHost host;
    host.startMinimized = minimized;
    platform::SetCurrentHost(&host);
    // Held with the program's other events while it is busy.
    linuxhost::AnswerLaterStarts(claim, &host, [&host](const std::string& token, bool show) {
        return show ? host.BringToFront(token) : host.StillOpen();
    });

    // SIGTERM and the end of the desktop session close the window as its
    // close box does, so the settings are saved rather than lost.
    // Close-on-exec, as every descriptor the program opens: the browser that
    // Help starts has no business with them.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &host);
        QObject::connect(notifier, &QSocketNotifier::activated, &host, [&host] {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
            host.RequestQuit();
        });
        struct sigaction action {};
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &host,
                     [&host](QSessionManager&) { host.RequestQuit(); });

    theApp.InitInstance();
    platform::SetCurrentHost(nullptr);
    linuxhost::ReleaseFolder(claim);
    return 0;
}
