// The program's texts and names are narrow strings in the system's code page:
// the ANSI code page on Windows, as its files and settings files hold them;
// elsewhere the bytes of the system's names, normally UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 text as such a narrow string. A character the code page lacks
// becomes '?', which names no file.
std::string NarrowFromUtf16(std::u16string_view text);

}  // namespace platform
