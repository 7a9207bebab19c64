#include "hosts/win32/folder_claim.h"

#include <cstdint>
#include <cwchar>

namespace win32host {

namespace {

// Room for a window handle, written by the first program.
using SharedHandle = volatile std::uint64_t;

}  // namespace

FolderClaim::FolderClaim() {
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
    first_ = false;
    // The first may be starting still: wait a little for its window.
    auto* handle = static_cast<SharedHandle*>(shared_);
    for (int waited = 0; *handle == 0 && waited < 5000; waited += 50) {
        ::Sleep(50);
    }
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*handle));
    DWORD process = 0;
    if (window != nullptr && ::GetWindowThreadProcessId(window, &process) != 0) {
        // Only a program the user just started may bring a window forward;
        // it lends that right to the first.
        ::AllowSetForegroundWindow(process);
        ::PostMessageW(window, kShowYourself, 0, 0);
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
        *static_cast<SharedHandle*>(shared_) = reinterpret_cast<std::uintptr_t>(window);
    }
}

}  // namespace win32host
