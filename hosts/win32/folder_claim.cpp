#include "hosts/win32/folder_claim.h"

#include <cstdint>
#include <cwchar>

namespace win32host {

namespace {

// Room for a window handle, written by the first program; or nothing yet, as
// it starts; or a value no handle takes, once it has closed its window.
using SharedHandle = volatile LONG64;
constexpr LONG64 kStarting = 0;
constexpr LONG64 kClosed = -1;

LONG64 Read(SharedHandle* shared) {
    return ::InterlockedCompareExchange64(shared, kStarting, kStarting);
}

HWND AsWindow(LONG64 value) {
    return value == kClosed ? nullptr : reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

}  // namespace

FolderClaim::FolderClaim(bool showFirst) {
    const HANDLE folder = ::CreateFileW(
        L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(folder, &info);
    ::CloseHandle(folder);
    if (!known) {
        return;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\Selvantora-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
                  info.nFileIndexHigh, info.nFileIndexLow);
    mapping_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(SharedHandle), name);
    if (mapping_ == nullptr) {
        return;
    }
    const bool another = ::GetLastError() == ERROR_ALREADY_EXISTS;
    shared_ = ::MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SharedHandle));
    if (shared_ == nullptr || !another) {
        return;
    }
    auto* shared = static_cast<SharedHandle*>(shared_);
    for (;;) {
        // The first may be starting still: wait a little for its window.
        for (int waited = 0; Read(shared) == kStarting && waited < 5000; waited += 50) {
            ::Sleep(50);
        }
        const LONG64 seen = Read(shared);
        const HWND window = AsWindow(seen);
        DWORD process = 0;
        if (window != nullptr && ::IsWindow(window) &&
            ::GetWindowThreadProcessId(window, &process) != 0) {
            first_ = false;
            if (showFirst) {
                // Only a program the user just started may bring a window
                // forward; it lends that right to the first.
                ::AllowSetForegroundWindow(process);
                ::PostMessageW(window, kShowYourself, 0, 0);
            }
            return;
        }
        // No window to show: the first has closed, or never showed one. This
        // start takes the folder, unless another start took it meanwhile.
        if (::InterlockedCompareExchange64(shared, kStarting, seen) == seen) {
            return;
        }
    }
}

FolderClaim::~FolderClaim() {
    if (shared_ != nullptr) {
        ::UnmapViewOfFile(shared_);
    }
    if (mapping_ != nullptr) {
        ::CloseHandle(mapping_);
    }
}

void FolderClaim::AnswerAt(HWND window) {
    if (first_ && shared_ != nullptr) {
        answering_ = window;
        ::InterlockedExchange64(static_cast<SharedHandle*>(shared_),
                                static_cast<LONG64>(reinterpret_cast<std::uintptr_t>(window)));
    }
}

void FolderClaim::LetGo() {
    if (answering_ != nullptr) {
        // Only while it still names this program's window.
        ::InterlockedCompareExchange64(
            static_cast<SharedHandle*>(shared_), kClosed,
            static_cast<LONG64>(reinterpret_cast<std::uintptr_t>(answering_)));
        answering_ = nullptr;
    }
}

}  // namespace win32host
