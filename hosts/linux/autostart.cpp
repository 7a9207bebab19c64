/*
 * Finds, writes, reads back and removes the session's autostart desktop entry under the XDG config
 * folder. WriteAutostartEntry quotes the program for Exec, escapes every string value, and puts
 * the working folder in Path. StartsAtLoginIn reports the entry on only when it is neither hidden
 * nor disabled and its Path, unescaped, names the given folder. An empty entry path makes
 * StartsAtLoginIn, WriteAutostartEntry and RemoveAutostartEntry return false.
 */
#include "hosts/linux/autostart.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files.h"
#include "platform/text.h"

namespace linuxhost {

namespace {

constexpr const char* kEntryName = "org.selvantora.Selvantora.desktop";

// A string value with its escapes undone: \s \n \t \r \\.
std::string Unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += value[i];
                break;
        }
    }
    return out;
}

// A string value's escapes: a path may hold any byte but NUL.
std::string Escape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace

// XDG_CONFIG_HOME counts only when absolute. Otherwise HOME=/home/u gives
// /home/u/.config/autostart/ plus the entry name. With neither, the result is an empty path.
std::filesystem::path AutostartEntryPath() {
    std::filesystem::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        config = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return config / "autostart" / kEntryName;
}

// Only keys in the [Desktop Entry] group count, and the last Path wins. Without a Path, an empty
// string goes to SameFolder.
bool StartsAtLoginIn(const std::filesystem::path& entry, const std::filesystem::path& folder) {
    std::ifstream in(entry);
    if (entry.empty() || !in) {
        return false;
    }
    std::string line, path;
    bool inEntry = false, off = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') {
            key.pop_back();
        }
        std::string value = line.substr(equals + 1);
        // A value of only spaces becomes empty, since erase to npos clears it.
        value.erase(0, value.find_first_not_of(' '));
        if (key == "Path") {
            path = Unescape(value);
        } else if ((key == "Hidden" && value == "true") ||
                   (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            off = true;
        }
    }
    return !off && platform::SameFolder(path, folder);
}

std::string QuoteExecArgument(const std::string& argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    bool quote = argument.empty();
    for (const char c : argument) {
        quote = quote || kReserved.find(c) != std::string_view::npos;
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out += '\\';
        }
        out += c == '%' ? "%%" : std::string(1, c);
    }
    return quote ? '"' + out + '"' : out;
}

bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& program,
                         const std::filesystem::path& folder) {
    // Desktop entries are UTF-8; a session refuses an entry that is not.
    if (entry.empty() || !platform::IsUtf8(program) || !platform::IsUtf8(folder.string())) {
        return false;
    }
    std::error_code error;
    // The error is left unchecked; a missing folder shows up when the temporary file fails to
    // write.
    std::filesystem::create_directories(entry.parent_path(), error);
    std::ostringstream text;
    text << "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Selvantora\n"
            "Comment="
         << platform::kLoginStartText << "\n"
         << "Icon=org.selvantora.Selvantora\n"
            "TryExec="
         << Escape(program) << "\n"
         << "Exec=" << Escape(QuoteExecArgument(program) + " --minimized") << "\n"
         << "Path=" << Escape(folder.string()) << "\n"
         << "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    // Written beside it and renamed over it: a desktop reading it at login
    // finds the old entry or the new one, whole.
    const std::filesystem::path temporary = entry.string() + ".new";
    {
        // The scope closes the file before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    if (std::rename(temporary.c_str(), entry.c_str()) != 0) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool RemoveAutostartEntry(const std::filesystem::path& entry) {
    std::error_code error;
    std::filesystem::remove(entry, error);
    // Removing a file that does not exist sets no error, so a missing entry counts as removed.
    return !entry.empty() && !error;
}

}  // namespace linuxhost
