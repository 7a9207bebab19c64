// The pictures and the icon, and the files a Windows build embeds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "res/art.h"

namespace {

std::size_t DistinctColours(const res::Image& image) {
    return std::set<std::uint32_t>(image.argb.begin(), image.argb.end()).size();
}

TEST(Art, ThePicturesArePicturesNotPatterns) {
    const res::Image picture = res::RenderPicture(211, 307);
    ASSERT_EQ(picture.argb.size(), 211u * 307u);
    EXPECT_GT(DistinctColours(picture), 2000u);
    for (std::uint32_t p : picture.argb) {
        ASSERT_EQ(p >> 24, 0xFFu);  // opaque: a 24-bit picture
    }
    EXPECT_GT(DistinctColours(res::RenderOptionsPicture(116, 115)), 300u);
}

TEST(Art, PartOfThePictureIsTheSamePixelsAsInTheWhole) {
    const int width = 282, height = 330;
    const res::Image whole = res::RenderPicture(width, height);
    struct Area {
        int left, top, columns, rows;
    };
    // A corner, a band across the lake, a pixel by the sun's edge, the last
    // pixel, and narrow strips of the rippled lake by either edge and in the
    // middle, which look a little aside.
    for (const Area a : {Area{0, 0, 40, 25}, Area{0, 250, width, 13}, Area{150, 160, 1, 1},
                         Area{width - 1, height - 1, 1, 1}, Area{0, 215, 3, 100},
                         Area{width - 3, 215, 3, 100}, Area{140, 215, 1, 100}}) {
        const res::Image part =
            res::RenderPictureArea(width, height, a.left, a.top, a.columns, a.rows);
        ASSERT_EQ(part.width, a.columns);
        ASSERT_EQ(part.height, a.rows);
        for (int y = 0; y < a.rows; ++y) {
            for (int x = 0; x < a.columns; ++x) {
                ASSERT_EQ(part.argb[static_cast<std::size_t>(y) * a.columns + x],
                          whole.argb[static_cast<std::size_t>(a.top + y) * width + a.left + x])
                    << a.left + x << "," << a.top + y;
            }
        }
    }
}

TEST(Art, TheIconIsRoundOnATransparentGround) {
    for (int size : {16, 32, 48, 256}) {
        const res::Image icon = res::RenderIcon(size);
        EXPECT_EQ(icon.argb[0] >> 24, 0u) << size;  // the corner is transparent
        EXPECT_EQ(icon.argb[static_cast<std::size_t>(size / 2) * size + size / 2] >> 24, 0xFFu);
    }
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

TEST(Art, TheBuildWritesBitmapsAndAnIcon) {
    const std::string picture = Slurp(SELVANTORA_ART_DIR "/picture.bmp");
    ASSERT_GE(picture.size(), 54u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    EXPECT_EQ(U32(picture, 18), 211u);
    EXPECT_EQ(U32(picture, 22), 307u);
    EXPECT_EQ(picture[28], 24);
    EXPECT_EQ(picture.size(), 54u + 636u * 307u);  // rows padded to 4 bytes

    const std::string icon = Slurp(SELVANTORA_ART_DIR "/selvantora.ico");
    ASSERT_GE(icon.size(), 38u);
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));
    ASSERT_EQ(icon[4], 4);  // four images; the window uses the first two
    const int sizes[] = {32, 16, 48, 256};
    std::size_t end = 6 + 16 * 4;
    for (int i = 0; i < 4; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        EXPECT_EQ(static_cast<unsigned char>(icon[entry]), sizes[i] & 0xFF) << i;
        EXPECT_EQ(static_cast<unsigned char>(icon[entry + 1]), sizes[i] & 0xFF) << i;
        // Each image's own header says its size; the entries follow each other.
        const std::uint32_t bytes = U32(icon, entry + 8);
        const std::uint32_t at = U32(icon, entry + 12);
        EXPECT_EQ(at, end) << i;
        ASSERT_LE(at + 12, icon.size());
        EXPECT_EQ(U32(icon, at + 4), static_cast<std::uint32_t>(sizes[i])) << i;
        EXPECT_EQ(U32(icon, at + 8), 2u * static_cast<std::uint32_t>(sizes[i])) << i;
        end = at + bytes;
    }
    EXPECT_EQ(end, icon.size());
}

}  // namespace
