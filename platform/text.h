// The program's texts and names are narrow strings in the system's code page:
// the ANSI code page on Windows, as its files and settings files hold them;
// elsewhere the bytes of the system's names, normally UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// UTF-16 text as such a narrow string. A character the code page lacks
// becomes '?', which names no file.
std::string NarrowFromUtf16(std::u16string_view text);

// The settings file holds its narrow texts in Windows-1252, the code page
// of the systems it was made for, so one file means the same names on every
// system. A narrow text from the file as the program's own.
std::string FromFileText(std::string_view bytes);

// The program's text as the file holds it: narrow, or wide for a name of
// the folder that Windows-1252 cannot hold.
struct FileText {
    bool wide = false;
    std::string narrow;
    std::u16string units;
};
FileText ToFileText(std::string_view text);

// The program's text in Windows-1252, when that can hold all of it.
std::optional<std::string> Windows1252(std::string_view text);

// Whether a name's bytes are well-formed UTF-8 (POSIX builds only, where
// names are bytes).
bool IsUtf8(std::string_view text);

}  // namespace platform
