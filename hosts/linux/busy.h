// What a Linux desktop tells of a user who should not hear a bell now,
// beyond the sound server's recordings: a focused window filling the screen,
// and the desktop's do-not-disturb.
#pragma once

namespace linuxhost {

// The active window is full screen (X11's window-manager hints); false where
// there are none to read, as on Wayland.
bool FocusedWindowFullScreen();

// The notification server says notifications are held back, or the desktop's
// settings show no banners (GNOME, read through the portal). A service that
// is not running is not started, and one that is slow to answer is not waited
// on for long.
bool DoNotDisturb();

}  // namespace linuxhost
