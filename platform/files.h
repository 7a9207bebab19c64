// The program's current directory. It is captured once at start-up; the
// settings file, the sound files and the help page are all named relative to
// it. Tests point it at a folder of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

void CaptureCurrentDirectory();  // from the process's working directory
void SetCurrentDirectory(const std::filesystem::path& directory);
const std::filesystem::path& CurrentDirectory();

// A name taken relative to the current directory (absolute names stay).
// Names are narrow strings in the system's code page (platform/text.h). An
// empty or unconvertible name gives the empty path, which names nothing;
// nothing here throws for a name.
std::filesystem::path ResolvePath(std::string_view name);
std::string NameOf(const std::filesystem::path& path);  // the narrow form

// True when the file system has an entry of that name, file or directory.
// A name holding '?' or '*' never exists.
bool EntryExists(std::string_view name);

// What opening a document (Help's page) hands to the system: a web address
// as it is; a file of the current directory, else the one of that name in
// `installed` (where the program's own copy lives), else nothing, as a file
// that is not there would only show the browser's error.
struct Document {
    std::string address;         // a web address to open, or empty
    std::filesystem::path file;  // a file to open, or empty
};
Document DocumentFor(const std::string& target, const std::filesystem::path& installed);

// Whether two paths name the same folder, however spelled (relative, with
// "." or "..", through a link); false when either is not there.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// What a login start says it is: the autostart entry's comment, the Startup
// shortcut's description.
inline constexpr const char* kLoginStartText =
    "Starts Selvantora's bells, minimised, when you log in";

// Names of the ordinary files of the current directory whose names match the
// pattern, ignoring case. Directories and other entries are left out.
std::vector<std::string> ListFiles(std::string_view pattern);

}  // namespace platform

namespace platform {

// An open settings-style file, held so that no other program can hold it at
// the same time (an advisory lock here). Reads go through `Stream`.
class LockedFile {
  public:
    // Opens an existing file for reading; fails when it does not exist, cannot
    // be read, or another program holds it.
    bool OpenForReading(std::string_view name);
    std::istream& Stream() { return stream_; }
    std::uint64_t Size() const { return size_; }
    ~LockedFile();

  private:
    std::intptr_t handle_ = -1;  // descriptor or handle that holds the file
    std::uint64_t size_ = 0;
    std::unique_ptr<std::streambuf> buffer_;
    std::istream stream_{nullptr};
};

// Writes the bytes as the new contents of the named file without ever leaving
// it half written: a new file is written beside it and moved over it once
// complete. Fails, leaving the old file as it was, when the file is held by
// another program, cannot be opened for writing (read-only), is no ordinary
// file, or the new one cannot be written in full. Where no new file can be
// made beside it (a folder the user may not write), a writable file is
// rewritten in place, its room taken first so that it is never left shorter.
bool ReplaceFileContents(std::string_view name, const std::string& bytes);

}  // namespace platform
