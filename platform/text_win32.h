// Narrow texts of the ANSI code page and the system's UTF-16, converted where
// the program meets Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// For showing: whatever the bytes, some text comes out.
std::wstring Wide(std::string_view narrow);
// For names: nothing when a byte is no character of the code page or the
// text holds a NUL, since such a name can name no file.
std::optional<std::wstring> WideName(std::string_view narrow);
// A character the code page lacks becomes '?', never a look-alike.
std::string Narrow(std::wstring_view wide);

}  // namespace platform
