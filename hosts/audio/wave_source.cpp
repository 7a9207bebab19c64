/*
 * Parses a RIFF WAVE header through a read-at callback to find the sample format and the byte
 * range of the samples, then serves those samples in whole frames from an open file or from a span
 * in memory. OpenWaveFile and OpenWaveMemory parse first, using a reader built on the same copy
 * routine the source later uses. Only once parsing succeeds do they wrap the layout in a
 * FileSource or MemorySource. WaveSource::Read keeps the position and trims every request to whole
 * frames inside the data, so a subclass only copies bytes at an offset.
 */
#include "hosts/audio/wave_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace audio {

namespace {

// RIFF numbers are little-endian. The top byte is widened before the shift by 24, so a byte of
// 0x80 or more cannot shift into the sign bit of int.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Fields sit at fixed offsets: tag at 0, channels at 2, rate at 4, bits per sample at 14. `size`
// is the chunk's declared length, so the caller's zero-filled buffer is only read where the chunk
// really reaches.
std::optional<WaveFormat> ReadFormat(const std::uint8_t* fmt, std::uint32_t size) {
    if (size < 16) {
        return std::nullopt;
    }
    std::uint16_t tag = U16(fmt);
    const int channels = U16(fmt + 2);
    const std::uint32_t rate = U32(fmt + 4);
    const int bits = U16(fmt + 14);
    if (tag == kExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (size < 40) {
            return std::nullopt;
        }
        tag = U16(fmt + 24);
    }
    WaveFormat format;
    // Only these five pairs of tag and depth are accepted; 12-bit PCM or 64-bit float gives
    // nullopt.
    if (tag == kPcm && bits == 8) {
        format.type = SampleType::U8;
    } else if (tag == kPcm && bits == 16) {
        format.type = SampleType::S16;
    } else if (tag == kPcm && bits == 24) {
        format.type = SampleType::S24;
    } else if (tag == kPcm && bits == 32) {
        format.type = SampleType::S32;
    } else if (tag == kFloat && bits == 32) {
        format.type = SampleType::F32;
    } else {
        return std::nullopt;
    }
    // What the sound server takes: up to 32 channels, 1 Hz to 384 kHz.
    if (channels < 1 || channels > 32 || rate < 1 || rate > 384000) {
        return std::nullopt;
    }
    format.rate = static_cast<int>(rate);
    format.channels = channels;
    // Two channels of 24 bits give 6 bytes a frame; every accepted depth is a whole number of
    // bytes.
    format.frameBytes = channels * bits / 8;
    return format;
}

}  // namespace

// A data chunk before any fmt chunk fails. The first data chunk ends the walk, so later chunks are
// never read.
std::optional<WaveLayout> ParseWave(const ReadAt& read, std::uint64_t size) {
    std::uint8_t header[12];
    if (size < 12 || read(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::optional<WaveFormat> format;
    std::uint64_t offset = 12;
    // A file of endless empty chunks is no sound; stop looking after a while.
    for (int chunks = 0; chunks < 1024 && offset + 8 <= size; ++chunks) {
        std::uint8_t chunk[8];
        if (read(offset, chunk, 8) != 8) {
            return std::nullopt;
        }
        const std::uint32_t length = U32(chunk + 4);
        const std::uint64_t body = offset + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t fmt[40] = {};
            // Reads at most 40 bytes; the rest of a longer fmt chunk is stepped over by the offset
            // update below.
            const std::size_t want = std::min<std::uint32_t>(length, sizeof fmt);
            if (read(body, fmt, want) != want) {
                return std::nullopt;
            }
            format = ReadFormat(fmt, length);
            if (!format) {
                return std::nullopt;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) {
                return std::nullopt;
            }
            // A file cut short, or written while streaming with a size never
            // filled in, plays what it holds.
            std::uint64_t bytes = std::min<std::uint64_t>(length, size - body);
            bytes -= bytes % static_cast<std::uint64_t>(format->frameBytes);
            if (bytes == 0) {
                return std::nullopt;
            }
            return WaveLayout{*format, body, bytes};
        }
        // An odd length 5 puts the next chunk at body + 6.
        offset = body + length + (length & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

// Trims n to what remains and then to whole frames, so 1023 becomes 1020 for 4-byte frames. A
// short read is trimmed too, keeping position_ on a frame boundary.
std::size_t WaveSource::Read(void* out, std::size_t n) {
    const auto frame = static_cast<std::size_t>(layout_.format.frameBytes);
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, RemainingBytes()));
    n -= n % frame;
    if (n == 0) {
        return 0;
    }
    std::size_t got = ReadAtOffset(layout_.dataOffset + position_, out, n);
    got -= got % frame;
    if (got == 0) {
        // Position moves to the end, so RemainingBytes is 0 and every later call returns 0.
        position_ = layout_.dataBytes;  // the file shrank under us: that is the end
    }
    position_ += got;
    return got;
}

namespace {

class MemorySource : public WaveSource {
  public:
    MemorySource(const WaveLayout& layout, std::span<const std::uint8_t> bytes)
        : WaveSource(layout), bytes_(bytes) {}

  protected:
    std::size_t ReadAtOffset(std::uint64_t offset, void* out, std::size_t n) override {
        return CopyAt(bytes_, offset, out, n);
    }

  public:
    // Returns 0 at or past the end, and fewer than n bytes near it.
    static std::size_t CopyAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, void* out,
                              std::size_t n) {
        if (offset >= bytes.size()) {
            return 0;
        }
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes.size() - offset));
        std::memcpy(out, bytes.data() + offset, n);
        return n;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// Repeats pread until n bytes are read, retrying on EINTR. It stops at end of file or on another
// error and returns what it got. pread leaves the descriptor's offset alone, so parsing and
// playback share no position.
std::size_t ReadFd(int fd, std::uint64_t offset, void* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, static_cast<char*>(out) + done, n - done,
                                    static_cast<off_t>(offset + done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return done;
}

class FileSource : public WaveSource {
  public:
    FileSource(const WaveLayout& layout, int fd) : WaveSource(layout), fd_(fd) {}
    // The source owns the descriptor from construction on.
    ~FileSource() override { ::close(fd_); }

  protected:
    std::size_t ReadAtOffset(std::uint64_t offset, void* out, std::size_t n) override {
        return ReadFd(fd_, offset, out, n);
    }

  private:
    int fd_;
};

}  // namespace

// Every failure after open closes the descriptor; on success it passes to the FileSource.
std::unique_ptr<WaveSource> OpenWaveFile(const std::filesystem::path& path) {
    // Non-blocking, so a FIFO of that name cannot hold the caller; only a
    // regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto layout = ParseWave(
        [fd](std::uint64_t offset, void* out, std::size_t n) { return ReadFd(fd, offset, out, n); },
        static_cast<std::uint64_t>(st.st_size));
    if (!layout) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(*layout, fd);
}

// Nothing is copied; the layout and the source both point into `bytes`.
std::unique_ptr<WaveSource> OpenWaveMemory(std::span<const std::uint8_t> bytes) {
    const auto layout =
        ParseWave([bytes](std::uint64_t offset, void* out,
                          std::size_t n) { return MemorySource::CopyAt(bytes, offset, out, n); },
                  bytes.size());
    if (!layout) {
        return nullptr;
    }
    return std::make_unique<MemorySource>(*layout, bytes);
}

}  // namespace audio
