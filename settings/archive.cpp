/*
 * Reads and writes the settings encoding. A loading Archive pulls bytes from a stream through
 * Take, which counts each read against the bytes left and turns any shortfall into EndOfData. A
 * storing one appends to an in-memory string that Bytes returns. Integers are little-endian; a
 * string length is one byte, or 0xFF then a 16-bit length, or 0xFF, 0xFFFF, then a 32-bit one.
 * Array counts start at the 16-bit step, and 0xFF followed by 0xFFFE marks a wide string.
 */
#include "settings/archive.h"

#include <algorithm>

#include "platform/text.h"

namespace settings {

void Archive::Take(void* buffer, std::size_t bytes) {
    if (bytes > left_ ||
        !in_->read(static_cast<char*>(buffer), static_cast<std::streamsize>(bytes))) {
        // Zeroing the count makes every later read fail too, so nothing is read after a short or
        // failed read.
        left_ = 0;
        throw EndOfData();
    }
    left_ -= bytes;
}

void Archive::Read(std::uint16_t& value) {
    unsigned char b[2];
    Take(b, 2);
    // Bytes 0x34 0x12 give 0x1234.
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

void Archive::Read(std::int32_t& value) {
    unsigned char b[4];
    Take(b, 4);
    // The top byte is widened to unsigned before the shift by 24, since an int shifted into bit 31
    // would overflow.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                      static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint32_t Archive::ReadEscaped16() {
    std::uint16_t word;
    Read(word);
    if (word == 0xFFFF) {
        std::int32_t length;
        Read(length);
        return static_cast<std::uint32_t>(length);
    }
    return word;
}

void Archive::Read(std::string& value) {
    unsigned char first;
    Take(&first, 1);
    std::uint32_t length = first;
    bool wide = false;
    if (first == 0xFF) {
        // Only a 16-bit 0xFFFE marks a wide string; a 32-bit length of 0xFFFE
        // is a narrow string of 65,534 bytes, as written below.
        std::uint16_t word;
        Read(word);
        if (word == 0xFFFF) {
            std::int32_t longLength;
            Read(longLength);
            length = static_cast<std::uint32_t>(longLength);
        } else if (word != 0xFFFE) {
            length = word;
        } else {
            wide = true;
            unsigned char again;
            Take(&again, 1);
            // The wide length's own form: one byte, or after 0xFF a 16-bit or escaped 32-bit
            // value.
            length = again < 0xFF ? again : ReadEscaped16();
        }
    }
    // The product is 64-bit, so twice a 32-bit length cannot overflow.
    const std::uint64_t bytes = wide ? 2ULL * length : length;
    if (bytes > left_) {
        left_ = 0;
        throw EndOfData();  // checked before any memory is taken for it
    }
    if (wide) {
        std::u16string units(length, u'\0');
        for (char16_t& unit : units) {
            std::uint16_t read;
            Read(read);
            unit = static_cast<char16_t>(read);
        }
        value = platform::NarrowFromUtf16(units);
    } else {
        std::string text(length, '\0');
        Take(text.data(), length);
        value = platform::FromFileText(text);
    }
}

void Archive::Read(std::vector<std::uint16_t>& values, std::size_t padTo) {
    const std::uint32_t count = ReadEscaped16();
    // Example: count 10 with 7 bytes left and padTo 5. Here present is 3 and the vector gets 5
    // zeros. Three words are read, one byte stays, and it becomes values[3], while values[4] stays
    // 0.
    const std::uint64_t present = std::min<std::uint64_t>(count, left_ / 2);
    values.assign(static_cast<std::size_t>(
                      std::min<std::uint64_t>(count, std::max<std::uint64_t>(present, padTo))),
                  0);
    for (std::uint64_t i = 0; i < present; ++i) {
        Read(values[static_cast<std::size_t>(i)]);
    }
    // The size check keeps the half value out when padTo left no slot for it, as with padTo 0.
    if (present < count && left_ == 1 && values.size() > present) {
        // Half a value: its low byte is there, the rest is not.
        unsigned char low;
        Take(&low, 1);
        values[static_cast<std::size_t>(present)] = low;
    }
}

void Archive::Read(std::vector<std::string>& values) {
    const std::uint32_t count = ReadEscaped16();
    // On EndOfData the vector keeps the strings read so far, because each string checks its bytes
    // before it takes memory.
    values.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string text;
        Read(text);
        values.push_back(std::move(text));
    }
}

void Archive::Write(std::uint16_t value) {
    out_ += static_cast<char>(value & 0xFF);
    out_ += static_cast<char>(value >> 8);
}

void Archive::Write(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    Write(static_cast<std::uint16_t>(u & 0xFFFF));
    Write(static_cast<std::uint16_t>(u >> 16));
}

void Archive::Write(const std::string& value) {
    const platform::FileText text = platform::ToFileText(value);
    if (text.wide) {
        // The marker, then the length in units as a narrow string's.
        out_ += '\xFF';
        Write(static_cast<std::uint16_t>(0xFFFE));
        // The unit count, not the byte count, is written.
        WriteLength(text.units.size());
        for (char16_t unit : text.units) {
            Write(static_cast<std::uint16_t>(unit));
        }
        return;
    }
    WriteLength(text.narrow.size());
    out_ += text.narrow;
}

void Archive::WriteLength(std::size_t length) {
    // 0xFF is the escape byte, so a length of 255 takes the 16-bit form.
    if (length < 0xFF) {
        out_ += static_cast<char>(length);
    } else if (length < 0xFFFE) {
        out_ += '\xFF';
        Write(static_cast<std::uint16_t>(length));
    } else {
        out_ += '\xFF';
        Write(static_cast<std::uint16_t>(0xFFFF));
        Write(static_cast<std::int32_t>(static_cast<std::uint32_t>(length)));
    }
}

void Archive::WriteCount(std::size_t count) {
    // 0xFFFF is the escape, so a count of 65535 is written in the 32-bit form.
    if (count < 0xFFFF) {
        Write(static_cast<std::uint16_t>(count));
    } else {
        Write(static_cast<std::uint16_t>(0xFFFF));
        Write(static_cast<std::int32_t>(static_cast<std::uint32_t>(count)));
    }
}

void Archive::Write(const std::vector<std::uint16_t>& values) {
    WriteCount(values.size());
    for (std::uint16_t v : values) {
        Write(v);
    }
}

void Archive::Write(const std::vector<std::string>& values) {
    WriteCount(values.size());
    for (const std::string& v : values) {
        Write(v);
    }
}

}  // namespace settings
