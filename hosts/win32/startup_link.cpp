/*
 * Keeps a shortcut in the user's Startup folder that runs this program with the current directory
 * as its working folder. StartsAtLogin reports true only when that shortcut exists and its working
 * directory is the same folder. SetStartAtLogin deletes it, or writes it afresh. Both start COM
 * only for the call.
 */
#include "hosts/win32/startup_link.h"

#include "hosts/win32/win32.h"
// windows.h first
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace win32host {

namespace {

// Named as the Start-menu entry, so the installer's choice is the same file.
std::wstring LinkPath() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Startup, 0, nullptr, &folder))) {
        // On failure the path stays empty, which both callers treat as failure.
        path = std::wstring(folder) + L"\\Selvantora.lnk";
    }
    ::CoTaskMemFree(folder);
    return path;
}

// COM for this thread, as long as it is needed.
struct Com {
    // S_FALSE also counts as success and still needs its matching CoUninitialize.
    bool ready = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~Com() {
        if (ready) {
            ::CoUninitialize();
        }
    }
};

template <typename T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) {
            p->Release();
        }
    }
};

}  // namespace

bool StartsAtLogin() {
    const std::wstring path = LinkPath();
    if (path.empty() || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const Com com;
    // Declared after com, so these are destroyed first and release their interfaces before COM is
    // uninitialised.
    Released<IShellLinkW> link;
    Released<IPersistFile> file;
    wchar_t folder[MAX_PATH] = {};
    std::error_code error;
    // The chain stops at the first failure. A shortcut whose working folder is elsewhere belongs
    // to a copy in another folder, so it answers false.
    return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, reinterpret_cast<void**>(&link.p))) &&
           SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
           SUCCEEDED(file.p->Load(path.c_str(), STGM_READ)) &&
           SUCCEEDED(link.p->GetWorkingDirectory(folder, MAX_PATH)) &&
           platform::SameFolder(folder, std::filesystem::current_path(error));
}

bool SetStartAtLogin(bool on) {
    const std::wstring path = LinkPath();
    if (path.empty()) {
        return false;
    }
    if (!on) {
        // Turning off a shortcut that is already absent counts as success.
        return ::DeleteFileW(path.c_str()) != 0 || ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    wchar_t program[MAX_PATH] = {};
    wchar_t here[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the program path was cut short.
    if (length == 0 || length == MAX_PATH || ::GetCurrentDirectoryW(MAX_PATH, here) == 0) {
        return false;
    }
    const Com com;
    Released<IShellLinkW> link;
    Released<IPersistFile> file;
    return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, reinterpret_cast<void**>(&link.p))) &&
           SUCCEEDED(link.p->SetPath(program)) && SUCCEEDED(link.p->SetWorkingDirectory(here)) &&
           SUCCEEDED(link.p->SetShowCmd(SW_SHOWMINNOACTIVE)) &&
           SUCCEEDED(link.p->SetDescription(Wide(platform::kLoginStartText).c_str())) &&
           SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
           SUCCEEDED(file.p->Save(path.c_str(), TRUE));
}

}  // namespace win32host
