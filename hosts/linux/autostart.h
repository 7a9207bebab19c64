// The desktop's autostart entry (XDG autostart): the program started at
// login, minimised, in the folder it runs in now.
#pragma once

#include <filesystem>
#include <string>

namespace linuxhost {

// $XDG_CONFIG_HOME/autostart (by default ~/.config/autostart), named as the
// menu entry; empty when there is no home to put it in.
std::filesystem::path AutostartEntryPath();

// Whether `entry` starts a program at login in `folder` (the same folder
// however its path is spelled), not hidden or disabled.
bool StartsAtLoginIn(const std::filesystem::path& entry, const std::filesystem::path& folder);

// Writes `entry` to start `program --minimized` in `folder`, or removes it.
// False when that could not be done; a half-written entry is never left.
bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& program,
                         const std::filesystem::path& folder);
bool RemoveAutostartEntry(const std::filesystem::path& entry);

// One argument of an entry's Exec line, quoted as the desktop entry format
// asks, before the value's own escapes.
std::string QuoteExecArgument(const std::string& argument);

}  // namespace linuxhost
