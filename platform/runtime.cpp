/*
 * Implements the run time's small library on top of one shared generator state and one ASCII
 * folding helper. srand sets the state and rand advances it, so seeding first repeats a sequence.
 * Format measures its output before writing it. ScanInt reads like "%d" but clamps instead of
 * overflowing. The comparison and glob functions all fold case through Fold, so every host orders
 * names the same.
 */
#include "platform/runtime.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace platform {

namespace {
// Starts at 1, so a program that never seeds still gets a fixed sequence.
std::uint32_t g_randState = 1;

// ASCII only, whatever locale the front end has set: the same on every host.
unsigned char Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes 'A' to 'Z' move, by 32 ('Q' 0x51 becomes 'q' 0x71); bytes 0x80 and up stay as
    // they are.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
}  // namespace

void srand(std::uint32_t seed) {
    g_randState = seed;
}

int rand() {
    // Unsigned arithmetic wraps mod 2^32. From state 1 the new state is 2745024, whose bits 16 to
    // 30 give 41.
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}

long long RandomDraw(int r, long long n) {
    // Each product passes through a double in memory: x87 registers would keep
    // 64 bits and, where r * n is a multiple of 32767, land one below.
    const double q = 1.0 / kRandMax;
    const volatile double scaled = r * q;
    const volatile double x = scaled * static_cast<double>(n);
    return static_cast<long long>(x);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The null buffer only measures. The copy is needed because a va_list that has been consumed
    // cannot feed the second pass.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return out;
}

bool ScanInt(std::string_view text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
        return false;
    }
    // Saturate rather than overflow: the entries we read are ones we wrote.
    long long magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Growth stops once the magnitude passes INT_MAX + 1, so many digits cannot overflow long
        // long. INT_MAX + 1 stays reachable, so "-2147483648" reads exactly.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) {
        value = INT_MAX;
    } else if (signedValue < INT_MIN) {
        value = INT_MIN;
    } else {
        value = static_cast<int>(signedValue);
    }
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = Fold(a[i]);
        const unsigned char cb = Fold(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // Equal up to the shorter length: the shorter sorts first, as "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool MatchesPatternNoCase(std::string_view name, std::string_view pattern) {
    // Iterative glob with backtracking to the last '*'.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace platform
