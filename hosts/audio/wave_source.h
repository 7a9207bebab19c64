// A PCM WAVE sound read as it plays: from a file a piece at a time, or from
// bytes in memory, in its own sample format and rate. Nothing is decoded ahead,
// so a long file costs neither time before it starts nor memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace audio {

enum class SampleType { U8, S16, S24, S32, F32 };

struct WaveFormat {
    SampleType type = SampleType::S16;
    int rate = 0;
    int channels = 0;
    int frameBytes = 0;  // one sample of every channel
};

struct WaveLayout {
    WaveFormat format;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;  // whole frames only, never past the end
};

// Reads up to n bytes at an offset into out; returns how many it read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, void* out, std::size_t n)>;

// Finds the format and the samples of a RIFF WAVE holding PCM or float
// samples; nullopt for anything else, and for a file with no whole frame.
std::optional<WaveLayout> ParseWave(const ReadAt& read, std::uint64_t size);

class WaveSource {
  public:
    virtual ~WaveSource() = default;
    const WaveFormat& Format() const { return layout_.format; }
    // Fills out with the next whole frames; 0 at the end.
    std::size_t Read(void* out, std::size_t n);
    std::uint64_t RemainingBytes() const { return layout_.dataBytes - position_; }

  protected:
    explicit WaveSource(const WaveLayout& layout) : layout_(layout) {}
    virtual std::size_t ReadAtOffset(std::uint64_t offset, void* out, std::size_t n) = 0;

  private:
    WaveLayout layout_;
    std::uint64_t position_ = 0;
};

// Null when the path is not a regular file or not a WAVE we can play. Never
// blocks on a FIFO or a device of that name.
std::unique_ptr<WaveSource> OpenWaveFile(const std::filesystem::path& path);
// The bytes must outlive the source.
std::unique_ptr<WaveSource> OpenWaveMemory(std::span<const std::uint8_t> bytes);

}  // namespace audio
