// The Windows headers, without the macros that would rename our own
// functions, and conversions between our narrow texts (the ANSI code page)
// and the system's UTF-16.
#pragma once

#include <windows.h>
// windows.h first
#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#undef MessageBox
#undef PlaySound
#undef SetDlgItemText
#undef SetCurrentDirectory

#include <string>

#include "platform/text_win32.h"

namespace win32host {

using platform::Narrow;
using platform::Wide;

// The window's text, narrow.
std::string WindowText(HWND window);

}  // namespace win32host
