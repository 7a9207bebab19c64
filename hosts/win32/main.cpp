// The Windows program: no command line, one main window, shown as the
// shell asks (minimised by a shortcut that says so, as at login).
#include "app/timer_app.h"
#include "hosts/win32/folder_claim.h"
#include "hosts/win32/win32_host.h"
#include "platform/files.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    // A second start in a folder where the program runs shows that one and
    // ends, having read and written nothing; one started minimised leaves it
    // as it is.
    const bool minimized =
        show == SW_MINIMIZE || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE;
    win32host::FolderClaim claim(!minimized);
    if (!claim.First()) {
        return 0;
    }
    platform::CaptureCurrentDirectory();
    win32host::Win32Host host(instance);
    host.SetStartMinimized(minimized);
    claim.AnswerAt(host.RequestWindow());
    platform::SetCurrentHost(&host);
    theApp.InitInstance();
    // The window has gone and the settings are saved: a start in this folder
    // from now on runs its own, however long this process takes to end.
    claim.LetGo();
    platform::SetCurrentHost(nullptr);
    return 0;
}
