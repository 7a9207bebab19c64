// The WAVE reader: which files it takes, in which format, and that it reads
// exactly the samples the file holds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "hosts/audio/wave_source.h"
#include "res/chime.h"

namespace {

using audio::SampleType;

// Builds WAVE files byte by byte from small helpers and checks that the reader opens only playable
// ones, reports their format, and reads back exactly their data bytes. U16 and U32 write
// little-endian integers. Chunk, Fmt, Riff and Wave assemble headers around them. Open hands bytes
// to the memory source through a static string that must outlive it, and ReadAll drains a source
// in fixed-size pieces. The cases cover each PCM layout, refused inputs, skipped and padded
// chunks, data cut short, the built-in chime, and files on disk beside FIFOs and folders.
std::string U16(unsigned v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
// Low half first, so 0x12345678 is written as bytes 78 56 34 12.
std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}
// The size is passed apart from the body so a test can declare a size the body does not match. An
// odd body gets one pad byte that the declared size leaves out.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    std::string c = id + U32(size) + body;
    if (body.size() % 2 == 1) {
        c += '\0';
    }
    return c;
}
std::string Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    // Bytes per frame: 2 channels of 16 bits gives 4. The byte rate that follows is rate times
    // this.
    const unsigned block = channels * bits / 8;
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) + U16(bits);
}
std::string Riff(const std::string& chunks) {
    // The RIFF size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// Extra chunks go between the format and the data, where the reader has to skip them.
std::string Wave(const std::string& fmt, const std::string& data, const std::string& extra = "") {
    return Riff(Chunk("fmt ", fmt, static_cast<std::uint32_t>(fmt.size())) + extra +
                Chunk("data", data, static_cast<std::uint32_t>(data.size())));
}

std::unique_ptr<audio::WaveSource> Open(const std::string& bytes) {
    // Each call overwrites this string, so only the source from the latest Open may still be read.
    static std::string keep;  // the memory source reads in place
    keep = bytes;
    return audio::OpenWaveMemory({reinterpret_cast<const std::uint8_t*>(keep.data()), keep.size()});
}

std::string ReadAll(audio::WaveSource& source, std::size_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    // Read returning 0 marks the end and stops the loop.
    while (std::size_t got = source.Read(buffer.data(), buffer.size())) {
        out.append(buffer, 0, got);
    }
    return out;
}

TEST(WaveSource, TakesEveryPcmLayoutInItsOwnFormat) {
    // The extensible format adds 22 bytes: valid bits, a channel mask, and a 16-byte subformat
    // that begins with tag 1.
    const std::string extensiblePcm =
        Fmt(0xFFFE, 2, 48000, 24) + U16(22) + U16(24) + U32(3) + U16(1) + std::string(14, '\x10');
    struct Case {
        const char* name;
        std::string fmt;
        SampleType type;
        int rate, channels, frame;
    } cases[] = {
        {"8-bit mono", Fmt(1, 1, 11025, 8), SampleType::U8, 11025, 1, 1},
        {"16-bit mono", Fmt(1, 1, 22050, 16), SampleType::S16, 22050, 1, 2},
        {"16-bit stereo", Fmt(1, 2, 44100, 16), SampleType::S16, 44100, 2, 4},
        {"8-bit stereo", Fmt(1, 2, 8000, 8), SampleType::U8, 8000, 2, 2},
        {"32-bit float", Fmt(3, 2, 96000, 32), SampleType::F32, 96000, 2, 8},
        {"extensible 24-bit", extensiblePcm, SampleType::S24, 48000, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data(c.frame * 10, '\x55');
        auto source = Open(Wave(c.fmt, data));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->Format().type, c.type);
        EXPECT_EQ(source->Format().rate, c.rate);
        EXPECT_EQ(source->Format().channels, c.channels);
        EXPECT_EQ(source->Format().frameBytes, c.frame);
        // A piece of 7 frames plus one byte never divides evenly. For 16-bit stereo that is 29
        // bytes against 40 bytes of data, so reads must split on frame boundaries without losing
        // bytes.
        EXPECT_EQ(ReadAll(*source, 7 * c.frame + 1), data);
    }
}

TEST(WaveSource, RefusesWhatIsNotAPlayableWave) {
    const std::string fmt = Fmt(1, 1, 22050, 16);
    const std::string data = "\1\2\3\4";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "This is not a sound at all, just words in a file."},
        {"RIFF of another kind", "RIFF" + U32(12) + "AVI " + Chunk("data", data, 4)},
        {"no format", Riff(Chunk("data", data, 4))},
        {"data before format", Riff(Chunk("data", data, 4) + Chunk("fmt ", fmt, 16))},
        {"no data", Riff(Chunk("fmt ", fmt, 16))},
        {"empty data", Wave(fmt, "")},
        {"compressed (ADPCM)", Wave(Fmt(2, 1, 22050, 4), data)},
        {"no channels", Wave(Fmt(1, 0, 22050, 16), data)},
        {"no rate", Wave(Fmt(1, 1, 0, 16), data)},
        {"short format", Riff(Chunk("fmt ", fmt.substr(0, 12), 12) + Chunk("data", data, 4))},
        {"format cut off", Riff("fmt " + U32(16) + fmt.substr(0, 6))},
        {"less than one frame", Wave(Fmt(1, 2, 22050, 16), "\1\2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Open(c.bytes));
    }
}

TEST(WaveSource, SkipsOtherChunksAndReadsOnlyWholeFramesThatAreThere) {
    const std::string fmt = Fmt(1, 2, 22050, 16);
    // An odd-sized chunk before the data is padded to an even size.
    const std::string frames = "abcdefghijkl";  // three frames
    // The 3-byte LIST body is followed by a pad byte, so the reader must step over 4 bytes to
    // reach the data.
    auto padded = Open(Wave(fmt, frames, Chunk("LIST", "xyz", 3)));
    ASSERT_TRUE(padded);
    EXPECT_EQ(ReadAll(*padded, 4), frames);

    // A data size past the end of the file (cut short, or never filled in)
    // plays what is there, in whole frames.
    const std::string cut = Riff(Chunk("fmt ", fmt, 16)) + "data" + U32(0xFFFFFFFF) + frames + "mn";
    auto source = Open(cut);
    ASSERT_TRUE(source);
    // After the data header the file holds 14 bytes. Only 12 of them make whole 4-byte frames, so
    // the trailing "mn" is dropped.
    EXPECT_EQ(source->RemainingBytes(), 12u);
    // Pieces of 5 bytes hold one frame each, leaving a byte over on every read.
    EXPECT_EQ(ReadAll(*source, 5), frames);
    EXPECT_EQ(source->RemainingBytes(), 0u);
}

TEST(WaveSource, TheChimeIsReadInPlace) {
    auto source = audio::OpenWaveMemory(res::ChimeWave());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Format().rate, 22050);
    EXPECT_EQ(source->Format().channels, 1);
    EXPECT_EQ(source->Format().type, SampleType::S16);
    EXPECT_EQ(source->RemainingBytes(), 881902u);
}

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wave-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in the string itself and returns that same buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

TEST(WaveSource, FilesAreReadAsTheyPlayAndOnlyRegularFilesOpen) {
    TempDir dir;
    std::string data;
    for (int i = 0; i < 100000; ++i) {
        // U16 keeps the low 16 bits of i*37. That gives 200000 bytes, many 4096-byte reads.
        data += U16(static_cast<unsigned>(i * 37));
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(dir / "bell.wav", std::ios::binary) << Wave(Fmt(1, 1, 44100, 16), data);
    auto source = audio::OpenWaveFile(dir / "bell.wav");
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadAll(*source, 4096), data);

    // A FIFO of that name would block a plain open until someone writes to it.
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    EXPECT_FALSE(audio::OpenWaveFile(dir / "fifo.wav"));
    std::filesystem::create_directory(dir / "folder.wav");
    // A directory matches the name too, and must be refused.
    EXPECT_FALSE(audio::OpenWaveFile(dir / "folder.wav"));
    // A path that does not exist gives no source.
    EXPECT_FALSE(audio::OpenWaveFile(dir / "missing.wav"));
}

}  // namespace
