// Looks into the running program's windows from outside, under Wine, the way
// a user's tools would see them: waits for a window, lists its controls, and
// reports clicks and list choices to it as its controls would.
//   probe wait TITLE SECONDS | gone TITLE SECONDS | list TITLE
//   probe click TITLE ID | select TITLE ID ENTRY | type TITLE ID TEXT | text TITLE ID | texts
//   TITLE ID... | checked
//   TITLE ID | entries TITLE ID | rect TITLE ID (on the screen: x y width height) |
//   pictures TITLE (each picture's rect on the screen) | frame TITLE (the window's rect on
//   the screen, then the work area's) | minimize TITLE | iconic TITLE (1 when
//   minimised) | count TITLE (visible windows so titled) | acp (the system's ANSI code page) |
//   sortkeys (the case-blind sort key of each Windows-1252 character, as the sound lists
//   compare them) | sortkey NAME... (each name's) | sorted NAME... (the names in the sound
//   lists' order) | minimize-restore TITLE ID (minimises and restores the window, printing
//   control ID's text before and after) | claim FOLDER [SECONDS [dead]] (the program's claim
//   on FOLDER: none, starting, closed, window or dead; with SECONDS it is held that long, and
//   with dead it first names a window that is gone) | startup-link (the Startup folder's
//   shortcut: target, working folder, show command) | open-startup-link [wait] (starts it as
//   the shell does at login; with wait, returns that start's status)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
    return out;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
    const int size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
    return out;
}

std::string Utf8(const std::wstring& text) {
    return Narrow(text, CP_UTF8);
}

// In the ANSI code page, as the program's own texts are.
std::string Ansi(const std::wstring& text) {
    return Narrow(text, CP_ACP);
}

// Asks the window itself: another process's control keeps its text there.
std::string Text(HWND window) {
    wchar_t buffer[512] = {};
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                          SMTO_ABORTIFHUNG, 2000, &got);
    return Utf8(buffer);
}

HWND Find(const char* title) {
    const HWND window = ::FindWindowW(nullptr, Wide(title).c_str());
    return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

bool WaitFor(const char* title, double seconds, bool present) {
    for (int waited = 0; waited <= seconds * 1000; waited += 50) {
        if ((Find(title) != nullptr) == present) {
            return true;
        }
        ::Sleep(50);
    }
    return false;
}

void PrintScreenRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
}

int Pictures(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
        if ((style & SS_TYPEMASK) == SS_BITMAP) {
            PrintScreenRect(child);
        }
    }
    return 0;
}

int List(HWND dialog) {
    RECT client{};
    ::GetClientRect(dialog, &client);
    std::printf("client\t%ld\t%ld\n", client.right, client.bottom);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t windowClass[64] = {};
        ::GetClassNameW(child, windowClass, 64);
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        std::printf("%d\t%s\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", ::GetDlgCtrlID(child),
                    Utf8(windowClass).c_str(), ::IsWindowVisible(child) ? 1 : 0, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, Text(child).c_str());
    }
    return 0;
}

// What one folder's claim holds, as the program names and fills it.
int Claim(const wchar_t* folder, double seconds, bool dead) {
    const HANDLE directory = ::CreateFileW(
        folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (directory == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(directory, &info)) {
        std::fprintf(stderr, "no folder\n");
        return 1;
    }
    ::CloseHandle(directory);
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\Selvantora-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
                  info.nFileIndexHigh, info.nFileIndexLow);
    const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(std::uint64_t), name);
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    auto* shared = mapping == nullptr ? nullptr
                                      : static_cast<volatile std::uint64_t*>(::MapViewOfFile(
                                            mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (shared == nullptr) {
        std::fprintf(stderr, "no claim\n");
        return 1;
    }
    if (dead) {
        // A window that was, as a program that ended without letting go would leave.
        const HWND gone = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            nullptr, nullptr);
        ::DestroyWindow(gone);
        *shared = reinterpret_cast<std::uintptr_t>(gone);
    }
    const std::uint64_t value = *shared;
    const char* state = !existed && !dead    ? "none"
                        : value == 0         ? "starting"
                        : value > UINT32_MAX ? "closed"
                        : ::IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)))
                            ? "window"
                            : "dead";
    std::printf("%s\n", state);
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(seconds * 1000));
    return 0;
}

// The shortcut in the user's Startup folder that starts the program at login.
std::wstring StartupLink() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Startup, 0, nullptr, &folder))) {
        path = std::wstring(folder) + L"\\Selvantora.lnk";
    }
    ::CoTaskMemFree(folder);
    return path;
}

// The show command as the shortcut's file holds it (Wine's shell link reads
// it back as 1 whatever was saved).
int ShowCommandOf(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    unsigned char header[0x4C] = {};
    DWORD got = 0;
    const bool read =
        ::ReadFile(file, header, sizeof header, &got, nullptr) && got == sizeof header;
    ::CloseHandle(file);
    return read ? header[0x3C] | header[0x3D] << 8 : -1;
}

// The shortcut's target and working folder, or false when there is none.
bool ReadLink(const std::wstring& path, std::wstring& target, std::wstring& folder) {
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t targetBuffer[MAX_PATH] = {}, folderBuffer[MAX_PATH] = {};
    const bool read =
        SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IShellLinkW, reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(targetBuffer, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(link->GetWorkingDirectory(folderBuffer, MAX_PATH));
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    target = targetBuffer;
    folder = folderBuffer;
    return read;
}

// Prints the shortcut's target, working folder and show command, a line
// each; 1 when there is none.
int ReadStartupLink() {
    const std::wstring path = StartupLink();
    std::wstring target, folder;
    if (!ReadLink(path, target, folder)) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%s\n%s\n%d\n", Utf8(target).c_str(), Utf8(folder).c_str(), ShowCommandOf(path));
    return 0;
}

// Starts the shortcut as the shell does at login: its target in its working
// folder, shown as it says (done here, as Wine's shell loses the show command).
// With `wait`, waits up to 20 s for that start to end and returns its status.
int OpenStartupLink(bool wait) {
    const std::wstring path = StartupLink();
    std::wstring target, folder;
    if (!ReadLink(path, target, folder)) {
        return 1;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(ShowCommandOf(path));
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + target + L"\"";
    if (!::CreateProcessW(target.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process)) {
        return 1;
    }
    ::CloseHandle(process.hThread);
    DWORD status = 0;
    if (wait && (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0 ||
                 !::GetExitCodeProcess(process.hProcess, &status))) {
        status = 2;
    }
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in \n alone, for the scripts
    // The arguments as UTF-8 whatever the code page, for names beyond ASCII.
    int argc = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(Utf8(wide[i]));
    }
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    char** argv = pointers.data();
    if (argc == 2 && std::string(argv[1]) == "acp") {
        std::printf("%u\n", ::GetACP());
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "sortkeys") {
        for (int byte = 1; byte < 256; ++byte) {
            const char narrow = static_cast<char>(byte);
            wchar_t c = 0;
            ::MultiByteToWideChar(1252, 0, &narrow, 1, &c, 1);
            BYTE key[64] = {};
            const int size = ::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                            &c, 1, reinterpret_cast<LPWSTR>(key), sizeof key);
            std::printf("%02x %04x", byte, static_cast<unsigned>(c));
            for (int i = 0; i < size; ++i) {
                std::printf(" %02x", key[i]);
            }
            std::printf("\n");
        }
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "sortkey") {
        for (int i = 2; i < argc; ++i) {
            BYTE key[1024] = {};
            const int size = ::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                            wide[i], static_cast<int>(wcslen(wide[i])),
                                            reinterpret_cast<LPWSTR>(key), sizeof key);
            std::printf("%s:", argv[i]);
            for (int k = 0; k < size; ++k) {
                std::printf(" %02x", key[k]);
            }
            std::printf("\n");
        }
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "sorted") {
        std::vector<std::wstring> names;
        for (int i = 2; i < argc; ++i) {
            names.push_back(wide[i]);
        }
        // As the program's sorted lists insert: the system's order, ties in the
        // order of their bytes.
        std::vector<std::wstring> list;
        for (const std::wstring& name : names) {
            auto at = list.begin();
            while (at != list.end()) {
                const int order = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                                                   name.c_str(), static_cast<int>(name.size()),
                                                   at->c_str(), static_cast<int>(at->size())) -
                                  CSTR_EQUAL;
                if (order < 0 || (order == 0 && Ansi(name) < Ansi(*at))) {
                    break;
                }
                ++at;
            }
            list.insert(at, name);
        }
        for (const std::wstring& name : list) {
            std::printf("%s\n", Utf8(name).c_str());
        }
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "startup-link") {
        return ReadStartupLink();
    }
    if (argc >= 2 && std::string(argv[1]) == "open-startup-link") {
        return OpenStartupLink(argc > 2 && std::string(argv[2]) == "wait");
    }
    if (argc >= 3 && std::string(argv[1]) == "claim") {
        return Claim(wide[2], argc > 3 ? std::atof(argv[3]) : 0,
                     argc > 4 && std::string(argv[4]) == "dead");
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: probe wait|gone|list|click|select|type|text|checked TITLE ...\n");
        return 2;
    }
    const std::string command = argv[1];
    const char* title = argv[2];
    if (command == "count") {
        int count = 0;
        const std::wstring wanted = Wide(title);
        for (HWND w = ::FindWindowW(nullptr, wanted.c_str()); w != nullptr;
             w = ::FindWindowExW(nullptr, w, nullptr, wanted.c_str())) {
            count += ::IsWindowVisible(w) ? 1 : 0;
        }
        std::printf("%d\n", count);
        return 0;
    }
    if (command == "wait" || command == "gone") {
        const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
        return WaitFor(title, seconds, command == "wait") ? 0 : 1;
    }
    const HWND dialog = Find(title);
    if (dialog == nullptr) {
        std::fprintf(stderr, "no window \"%s\"\n", title);
        return 1;
    }
    if (command == "list") {
        return List(dialog);
    }
    if (command == "minimize") {
        ::ShowWindow(dialog, SW_MINIMIZE);
        return 0;
    }
    if (command == "minimize-restore" && argc > 3) {
        // As quickly as one program can: a program that sleeps meanwhile still answers.
        const HWND item = ::GetDlgItem(dialog, std::atoi(argv[3]));
        std::printf("%s\n", item != nullptr ? Text(item).c_str() : "");
        ::ShowWindow(dialog, SW_MINIMIZE);
        const bool minimized = ::IsIconic(dialog);
        ::ShowWindow(dialog, SW_RESTORE);
        const bool restored = !::IsIconic(dialog);
        std::printf("%s\n", item != nullptr ? Text(item).c_str() : "");
        return minimized && restored ? 0 : 1;
    }
    if (command == "iconic") {
        std::printf("%d\n", ::IsIconic(dialog) ? 1 : 0);
        return 0;
    }
    if (command == "frame") {
        // The window's place on the screen, and the work area's.
        PrintScreenRect(dialog);
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        std::printf("%ld %ld %ld %ld\n", work.left, work.top, work.right - work.left,
                    work.bottom - work.top);
        return 0;
    }
    if (command == "pictures") {
        return Pictures(dialog);
    }
    if (command == "texts") {
        // Several controls' texts, a line each.
        for (int i = 3; i < argc; ++i) {
            const HWND each = ::GetDlgItem(dialog, std::atoi(argv[i]));
            std::printf("%s\n", each != nullptr ? Text(each).c_str() : "");
        }
        return 0;
    }
    const int id = argc > 3 ? std::atoi(argv[3]) : 0;
    const HWND control = ::GetDlgItem(dialog, id);
    if (control == nullptr) {
        std::fprintf(stderr, "no control %d\n", id);
        return 1;
    }
    if (command == "click") {
        // What a button tells its dialog when clicked.
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(control));
        return 0;
    }
    if (command == "select" && argc > 4) {
        // The user picks an entry: the list shows it, then tells its dialog.
        const std::wstring entry = Wide(argv[4]);
        const LRESULT index = ::SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(entry.c_str()));
        if (index == CB_ERR) {
            std::fprintf(stderr, "no entry \"%s\" in %d\n", argv[4], id);
            return 1;
        }
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(control));
        return 0;
    }
    if (command == "type" && argc > 4) {
        // Typed text: the field takes it and tells its dialog.
        const std::wstring text = Wide(argv[4]);
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                              SMTO_ABORTIFHUNG, 2000, &result);
        return 0;
    }
    if (command == "entries") {
        // A drop-down list's entries in its order, one to a line.
        const LRESULT count = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t entry[512] = {};
            if (::SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 512) {
                ::SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(entry));
            }
            std::printf("%s\n", Utf8(entry).c_str());
        }
        return 0;
    }
    if (command == "checked") {
        std::printf("%d\n", static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0)));
        return 0;
    }
    if (command == "rect") {
        PrintScreenRect(control);
        return 0;
    }
    if (command == "text") {
        std::printf("%s\n", Text(control).c_str());
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
