#include "platform/windows_order.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {

namespace {

struct Weights {
    std::uint8_t count;  // primary weights: none, one, or two for a ligature
    std::uint16_t primary[2];
    std::uint8_t accent[2];
    std::uint8_t letterCase[2];
    std::uint16_t special;  // for a character with no primary weight
};

constexpr Weights kWeights[256] = {
#include "platform/windows_order_table.inc"
};

void TrimDefault(std::string& level) {
    while (!level.empty() && level.back() == 2) {
        level.pop_back();
    }
}

// The sort key Windows builds: primary weights, then the accent and case
// weight of each, then where the hyphens and apostrophes stood. Keys compare
// as bytes.
std::string SortKey(std::string_view text) {
    std::string primary, accent, letterCase, special;
    unsigned primaries = 0;
    for (char c : text) {
        const Weights& w = kWeights[static_cast<unsigned char>(c)];
        if (w.count == 0) {
            if (w.special != 0) {
                const unsigned at = 0xFFFF - primaries;
                special += {static_cast<char>(at >> 8), static_cast<char>(at & 0xFF),
                            static_cast<char>(w.special >> 8), static_cast<char>(w.special & 0xFF)};
            }
            continue;
        }
        for (int k = 0; k < w.count; ++k) {
            primary +=
                {static_cast<char>(w.primary[k] >> 8), static_cast<char>(w.primary[k] & 0xFF)};
            accent += static_cast<char>(w.accent[k]);
            letterCase += static_cast<char>(w.letterCase[k]);
            ++primaries;
        }
    }
    TrimDefault(accent);
    TrimDefault(letterCase);
    return primary + '\1' + accent + '\1' + letterCase + '\1' + '\1' + special;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

int CompareAsWindowsLists(std::string_view a, std::string_view b) {
    const std::optional<std::string> wa = Windows1252(a);
    const std::optional<std::string> wb = Windows1252(b);
    if (!wa || !wb) {
        if (wa || wb) {
            return wa ? -1 : 1;  // the name Windows-1252 cannot hold goes after
        }
        return Sign(std::string_view(a).compare(b));
    }
    // std::string compares bytes as unsigned, a prefix first.
    const int order = Sign(SortKey(*wa).compare(SortKey(*wb)));
    return order != 0 ? order : Sign(wa->compare(*wb));
}

}  // namespace platform
