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

// The file a name leads to through any links. A name with no file yet gets
// an empty one, made where a link leads (`made`); it is filled afterwards.
fs::path FinalPath(const fs::path& path, bool& made) {
    made = false;
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = ::CreateFileW(path.c_str(), 0, kShare, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        file = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        made = file != INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_ALREADY_EXISTS;
    }
    if (file == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring final(32768, L'\0');
    const DWORD size =
        ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    ::CloseHandle(file);
    if (size == 0 || size >= final.size()) {
        return path;
    }
    final.resize(size);
    return fs::path(final);
}

// A file in a folder we may not write: rewritten where it stands. Room is
// taken first, so a full disk leaves it as it was, and it is never left
// shorter than what was written.
bool RewriteInPlace(const fs::path& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER oldSize{}, newSize{}, start{};
    newSize.QuadPart = static_cast<LONGLONG>(bytes.size());
    bool ok = ::GetFileSizeEx(file, &oldSize) != 0;
    if (ok && newSize.QuadPart > oldSize.QuadPart) {
        ok = ::SetFilePointerEx(file, newSize, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    }
    ok = ok && ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteAll(file, bytes) &&
         ::SetEndOfFile(file) && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    return ok;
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
    const fs::path named = ResolvePath(name);
    if (named.empty() || HeldElsewhere(named)) {
        return false;
    }
    // Where the name leads, through any links: a settings file kept elsewhere
    // through a link stays a link, and a link to nothing yet gets its file.
    bool made = false;
    const fs::path target = FinalPath(named, made);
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
        // No new file beside it: rewrite the old one where it stands.
        const bool rewritten =
            ::GetLastError() == ERROR_ACCESS_DENIED && RewriteInPlace(target, bytes);
        if (!rewritten && made) {
            ::DeleteFileW(target.c_str());
        }
        return rewritten;
    }
    const bool written = WriteAll(file, bytes) && ::FlushFileBuffers(file);
    const bool closed = ::CloseHandle(file) != 0;
    // Moved over the old file only once complete, and on disk before returning.
    if (!written || !closed ||
        !::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        if (made) {
            ::DeleteFileW(target.c_str());
        }
        return false;
    }
    return true;
}

}  // namespace platform
