// Files held while they are read or written, on Windows: a handle that shares
// no writing holds them, and a new file moved over the old replaces them.
#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/files.h"
#include "platform/text_win32.h"

#undef SetCurrentDirectory  // the macro would rename ours

namespace platform {

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Another program holding the file without sharing it keeps us out; never
// waits.
bool HeldElsewhere(const fs::path& path) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    }
    ::CloseHandle(file);
    return false;
}

}  // namespace

fs::path ResolvePath(std::string_view name) {
    // Names are in the ANSI code page; built from UTF-16 so that the path
    // converts nothing itself, and cannot throw.
    const std::optional<std::wstring> wide = WideName(name);
    if (!wide || wide->empty()) {
        return {};
    }
    const fs::path path{*wide};
    return path.is_absolute() ? path : CurrentDirectory() / path;
}

std::string NameOf(const fs::path& path) {
    return Narrow(path.native());
}

bool LockedFile::OpenForReading(std::string_view name) {
    const fs::path path = ResolvePath(name);
    if (path.empty()) {
        return false;
    }
    // Others may read it meanwhile, but not write or hold it.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    auto buffer = std::make_unique<std::filebuf>();
    if (buffer->open(path, std::ios::in | std::ios::binary) == nullptr) {
        return false;
    }
    buffer_ = std::move(buffer);
    stream_.rdbuf(buffer_.get());
    return true;
}

LockedFile::~LockedFile() {
    buffer_.reset();
    if (handle_ != -1) {
        ::CloseHandle(AsHandle(handle_));  // lets the file go
    }
}

bool ReplaceFileContents(std::string_view name, const std::string& bytes) {
    const fs::path target = ResolvePath(name);
    if (target.empty() || HeldElsewhere(target)) {
        return false;
    }
    std::random_device random;
    std::wstring tempName = L".";
    tempName += target.filename().wstring();
    tempName += L'.';
    tempName += std::to_wstring(random());
    tempName += L".new";
    const fs::path temp = target.parent_path() / tempName;
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = WriteAll(file, bytes) && ::FlushFileBuffers(file);
    const bool closed = ::CloseHandle(file) != 0;
    // Moved over the old file only once complete, and on disk before returning.
    if (!written || !closed ||
        !::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
