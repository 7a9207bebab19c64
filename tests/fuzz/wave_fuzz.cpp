// Fuzzes the WAVE reader as the player uses it: whatever the bytes, opening
// must not crash or hang, and a file that opens gives, read to its end in
// pieces of any size the sound server asks for, exactly the whole frames its
// data chunk holds within the file, in a format the server takes. The bytes
// are read from memory (as the chime is) and from a file (as a bell in the
// folder is), and both readings must agree.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "hosts/audio/wave_source.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "wave_fuzz: %s\n", what);
        std::abort();
    }
}

int SampleBytes(audio::SampleType type) {
    switch (type) {
        case audio::SampleType::U8:
            return 1;
        case audio::SampleType::S16:
            return 2;
        case audio::SampleType::S24:
            return 3;
        case audio::SampleType::S32:
        case audio::SampleType::F32:
            return 4;
    }
    return 0;
}

bool operator==(const audio::WaveFormat& a, const audio::WaveFormat& b) {
    return a.type == b.type && a.rate == b.rate && a.channels == b.channels &&
           a.frameBytes == b.frameBytes;
}

// Reads the whole sound the way the player's write callback does, in pieces
// of uneven sizes, some smaller than a frame; returns what it read.
std::string ReadAll(audio::WaveSource& source) {
    static constexpr std::size_t kPieces[] = {1, 4096, 3, 7, 65536, 2, 130, 5, 1000, 64};
    const auto frame = static_cast<std::size_t>(source.Format().frameBytes);
    std::string out;
    static std::vector<char> buffer(65536);
    for (std::size_t i = 0; source.RemainingBytes() > 0; ++i) {
        const std::size_t piece = kPieces[i % std::size(kPieces)];
        const std::uint64_t before = source.RemainingBytes();
        const std::size_t got = source.Read(buffer.data(), piece);
        Require(got % frame == 0, "a read gave part of a frame");
        Require(got <= piece, "a read gave more than was asked for");
        Require(source.RemainingBytes() == before - got, "the bytes left did not count down");
        // Every piece of a whole frame or more takes what is there: the
        // bytes never shrink under these sources.
        Require(got == std::min<std::uint64_t>(piece - piece % frame, before),
                "a read stopped short");
        out.append(buffer.data(), got);
    }
    Require(source.Read(buffer.data(), buffer.size()) == 0, "a read past the end gave bytes");
    return out;
}

// A file of the input's bytes, in a folder of the process's own that goes at exit.
class TempFile {
  public:
    TempFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wave-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        folder_ = pattern;
        path_ = folder_ / "bell.wav";
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& Write(const std::uint8_t* data, std::size_t size) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Require(fd >= 0, "cannot write the temporary file");
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            Require(n > 0, "cannot write the temporary file");
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        return path_;
    }

  private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFile file;
    const std::span<const std::uint8_t> bytes(data, size);
    auto fromMemory = audio::OpenWaveMemory(bytes);
    auto fromFile = audio::OpenWaveFile(file.Write(data, size));
    Require(!fromMemory == !fromFile, "memory and file disagree on whether it opens");
    if (!fromMemory) {
        return 0;
    }

    const audio::WaveFormat& format = fromMemory->Format();
    Require(format == fromFile->Format(), "memory and file disagree on the format");
    Require(format.channels >= 1 && format.channels <= 32, "a channel count the server refuses");
    Require(format.rate >= 1 && format.rate <= 384000, "a rate the server refuses");
    Require(format.frameBytes == format.channels * SampleBytes(format.type),
            "a frame size that is not the channels' samples");

    // Where the samples lie, found again by the parser itself.
    const auto layout = audio::ParseWave(
        [bytes](std::uint64_t offset, void* out, std::size_t n) -> std::size_t {
            if (offset >= bytes.size()) {
                return 0;
            }
            n = std::min<std::size_t>(n, bytes.size() - offset);
            std::memcpy(out, bytes.data() + offset, n);
            return n;
        },
        size);
    Require(layout.has_value(), "the parser refuses what opened");
    Require(layout->format == format, "the parser and the source disagree on the format");
    Require(layout->dataBytes > 0 && layout->dataBytes % format.frameBytes == 0,
            "data that is not whole frames");
    Require(layout->dataOffset >= 12 + 8 && layout->dataOffset <= size &&
                layout->dataBytes <= size - layout->dataOffset,
            "data past the end of the file");
    Require(fromMemory->RemainingBytes() == layout->dataBytes &&
                fromFile->RemainingBytes() == layout->dataBytes,
            "a source's length is not the data's");

    const std::string expected(reinterpret_cast<const char*>(data + layout->dataOffset),
                               layout->dataBytes);
    Require(ReadAll(*fromMemory) == expected, "the memory source read other bytes");
    Require(ReadAll(*fromFile) == expected, "the file source read other bytes");
    return 0;
}
