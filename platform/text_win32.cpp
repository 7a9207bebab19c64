/*
 * Converts text between the narrow ANSI code page and the system's wide UTF-16 through
 * MultiByteToWideChar and WideCharToMultiByte. Each direction calls the API twice: first to
 * measure the result, then to fill a buffer of exactly that size. Wide falls back to an empty
 * text, while WideName refuses NULs and bytes the code page does not define. The file-text and
 * Windows-1252 helpers pass their text through unchanged.
 */
#include <windows.h>

#include "platform/text.h"
#include "platform/text_win32.h"

namespace platform {

namespace {

std::optional<std::wstring> ToWide(std::string_view narrow, DWORD flags) {
    // The API fails on a length of 0, so without this early return an empty name would come back
    // as nothing instead of an empty text.
    if (narrow.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(narrow.size());
    const int size = ::MultiByteToWideChar(CP_ACP, flags, narrow.data(), length, nullptr, 0);
    if (size <= 0) {
        return std::nullopt;
    }
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, flags, narrow.data(), length, out.data(), size);
    return out;
}

}  // namespace

std::wstring Wide(std::string_view narrow) {
    // Any failure to convert shows as an empty text.
    return ToWide(narrow, 0).value_or(std::wstring());
}

std::optional<std::wstring> WideName(std::string_view narrow) {
    // An embedded NUL would otherwise convert like any other character, leaving a name the system
    // would cut short.
    if (narrow.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return ToWide(narrow, MB_ERR_INVALID_CHARS);
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    // No best fit: a name with "a" for "ā" would ring another file.
    const int length = static_cast<int>(wide.size());
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                           nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::string NarrowFromUtf16(std::u16string_view text) {
    // Each char16_t is copied into a 16-bit wchar_t, so the UTF-16 units reach Narrow unchanged.
    return Narrow(std::wstring(text.begin(), text.end()));
}

// The program's texts are in the ANSI code page already, as the file's are.
std::string FromFileText(std::string_view bytes) {
    return std::string(bytes);
}

FileText ToFileText(std::string_view text) {
    return FileText{false, std::string(text), {}};
}

std::optional<std::string> Windows1252(std::string_view text) {
    return std::string(text);
}

}  // namespace platform
