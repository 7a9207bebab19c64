// The shortcut in the user's Startup folder that starts the program at
// login, minimised, in the folder it runs in now.
#pragma once

#include <string>

namespace win32host {

// Whether the Startup folder's shortcut starts a program in the current
// directory (the same folder however its path is spelled).
bool StartsAtLogin();
// Writes the shortcut to this program, in the current directory, minimised;
// or removes it. False when that could not be done.
bool SetStartAtLogin(bool on);

}  // namespace win32host
