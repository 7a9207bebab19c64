// Files held while they are read or written, on POSIX systems: an advisory
// lock holds them, and a new file renamed over the old replaces them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>
#include <streambuf>

#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Writes the bytes from the start of the file, whatever was read or written before.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads through the descriptor that holds the lock, not a second open.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        ssize_t n;
        do {
            n = ::read(fd_, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    int fd_;
    char buffer_[4096];
};

// Only another program holding the file keeps us out. A file system that
// cannot lock (ENOLCK, or NFS refusing the lock kind) does not: the file is
// then used unlocked rather than taken for held and lost.
bool HeldByAnother(int fd, int kind) {
    return ::flock(fd, kind | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Rewrites the file in place, for a folder where no new file can be made.
// Its room is taken first, so a full disk fails before a byte is changed and
// the file is never left shorter than it was.
bool RewriteInPlace(int fd, const std::string& bytes, std::uint64_t oldSize) {
    if (bytes.size() > oldSize) {
        const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            return false;
        }
    }
    return WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

fs::path ResolvePath(std::string_view name) {
    // The bytes are the name; a NUL would cut it short to another one.
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return {};
    }
    const fs::path path{std::string(name)};
    return path.is_absolute() ? path : CurrentDirectory() / path;
}

std::string NameOf(const fs::path& path) {
    return path.native();
}

bool LockedFile::OpenForReading(std::string_view name) {
    const fs::path path = ResolvePath(name);
    if (path.empty()) {
        return false;
    }
    // Non-blocking, so that a FIFO of that name cannot hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Readers share the file; a writer holding it keeps them out.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || HeldByAnother(fd, LOCK_SH)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    buffer_ = std::make_unique<DescriptorBuffer>(fd);
    stream_.rdbuf(buffer_.get());
    return true;
}

LockedFile::~LockedFile() {
    stream_.rdbuf(nullptr);
    buffer_.reset();
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // lets the lock go
    }
}

bool ReplaceFileContents(std::string_view name, const std::string& bytes) {
    fs::path target = ResolvePath(name);
    if (target.empty()) {
        return false;
    }
    // A settings file kept elsewhere through a link stays a link, and is
    // written where the link leads, made there when it is not there yet.
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(target, error); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // The file as it is must be one we may write: a read-only file is not
    // replaced. Non-blocking, for a FIFO of that name.
    const Descriptor old(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat oldInfo {};
    const bool exists = old.get() >= 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    // No write bit at all is read-only for everyone, root too, as Windows
    // keeps a read-only file.
    if (exists && (::fstat(old.get(), &oldInfo) != 0 || !S_ISREG(oldInfo.st_mode) ||
                   (oldInfo.st_mode & 0222) == 0 || HeldByAnother(old.get(), LOCK_EX))) {
        return false;
    }

    std::random_device random;
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += '.';
    tempName += std::to_string(random());
    tempName += ".new";
    const fs::path temp = target.parent_path() / tempName;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // No new file beside it: rewrite the old one where it stands.
        return exists && (errno == EACCES || errno == EPERM) &&
               RewriteInPlace(old.get(), bytes, static_cast<std::uint64_t>(oldInfo.st_size));
    }
    if (exists) {
        ::fchmod(fd, oldInfo.st_mode & 07777);  // keep the old file's permissions
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the move itself survive a power cut.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace platform
