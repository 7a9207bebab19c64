/*
 * Converts between the program's UTF-8 narrow strings, the settings file's Windows-1252 bytes, and
 * UTF-16. They share a strict UTF-8 decoder, a UTF-8 encoder and a 32-entry table for bytes 0x80
 * to 0x9F. FromFileText reads file bytes into UTF-8, while ToFileText and Windows1252 convert
 * back. Reading and writing both consult EntryExists, so which form is chosen can depend on what
 * is on disk at the moment of the call.
 */
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

// Encodes one code point as 1 to 4 bytes; U+00E9 becomes C3 A9 (0xC0 | 3, then 0x80 | 0x29).
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Windows-1252's characters for bytes 0x80 to 0x9F. The five it leaves
// undefined stand for the control characters of the same number, as Windows
// reads them, so every byte comes back as itself.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::uint32_t FromCp1252(unsigned char byte) {
    // Bytes outside 0x80 to 0x9F equal their code points, so only those 32 go through the table.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

std::optional<unsigned char> ToCp1252(std::uint32_t c) {
    // The reverse of FromCp1252, so a code point goes back to the byte it was read from.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// The code points of well-formed UTF-8 (no overlong forms or surrogates).
std::optional<std::vector<std::uint32_t>> DecodeUtf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t c = lead;
        std::uint32_t least = 0;
        if (lead < 0x80) {
            more = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Lead bytes C0 and C1 are refused outright. The least value per length catches the
            // other overlong forms: E0 80 80 decodes to 0 and fails against 0x800.
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // The lead needs all its continuation bytes, so a lone "\xC3" fails here.
        if (text.size() - i <= static_cast<std::size_t>(more)) {
            return std::nullopt;  // cut off
        }
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (next & 0x3F);
        }
        // F4 90 80 80 gives 0x110000 and fails; ED A0 80 gives 0xD800 and fails as a surrogate.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FromFileText(std::string_view bytes) {
    // Pure ASCII reads the same either way, so it needs no look at the disk.
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    for (char byte : bytes) {
        AppendUtf8(out, FromCp1252(static_cast<unsigned char>(byte)));
    }
    // Until now this program wrote the folder's own names: such a name still
    // finds its file, unless the same bytes read as Windows-1252 name one.
    if (!EntryExists(out) && DecodeUtf8(bytes) && EntryExists(bytes)) {
        return std::string(bytes);
    }
    return out;
}

FileText ToFileText(std::string_view text) {
    FileText result;
    const std::optional<std::vector<std::uint32_t>> points = DecodeUtf8(text);
    if (!points) {
        result.narrow = text;  // not text at all: its bytes, as they are
        return result;
    }
    bool fits = true;
    for (std::uint32_t c : *points) {
        const std::optional<unsigned char> byte = ToCp1252(c);
        fits = fits && byte.has_value();
        // An unmappable code point becomes '?', while fits records the loss.
        result.narrow += static_cast<char>(byte.value_or('?'));
    }
    // The lossy narrow form stands unless a matching entry exists. Then narrow is cleared and
    // UTF-16 units are built instead.
    if (!fits && EntryExists(text)) {
        // A name only a folder here can have: the wide form keeps it.
        result.wide = true;
        result.narrow.clear();
        for (std::uint32_t c : *points) {
            if (c >= 0x10000) {
                // Beyond U+FFFF a surrogate pair is used: U+1F600 gives 0xD83D, then 0xDE00.
                result.units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                result.units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                result.units += static_cast<char16_t>(c);
            }
        }
    }
    return result;
}

bool IsUtf8(std::string_view text) {
    // Overlong forms, surrogates and cut-off sequences all count as not UTF-8.
    return DecodeUtf8(text).has_value();
}

std::optional<std::string> Windows1252(std::string_view text) {
    const std::optional<std::vector<std::uint32_t>> points = DecodeUtf8(text);
    if (!points) {
        return std::nullopt;
    }
    std::string out;
    for (std::uint32_t c : *points) {
        const std::optional<unsigned char> byte = ToCp1252(c);
        // Unlike ToFileText, a single unmappable code point yields nullopt for the whole text.
        if (!byte) {
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

std::string NarrowFromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A high unit followed by a low one joins into one code point: D83D DE00 gives
            // U+1F600, four UTF-8 bytes.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?';  // half a pair names no character
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace platform
