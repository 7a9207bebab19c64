// How the Windows program reads what Windows tells of a busy user. Kept free
// of the system's headers, so the rules are tested on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

// SHQueryUserNotificationState's answer: busy, a full-screen Direct3D
// program or presentation mode are a full screen; quiet time is quiet. A
// screen saver or a locked session (no one to disturb) and a store app in
// front are not.
platform::BusyReason FromNotificationState(int state);

// A program's use of the microphone as the privacy settings record it, in
// FILETIME ticks; a use still going on has no stop.
struct MicrophoneUse {
    std::string program;  // a store app's name, or a path with '#' for '\'
    std::uint64_t start = 0;
    std::uint64_t stop = 0;
};

// Whether a program other than `self` has the microphone open now: a call.
bool AnyCall(const std::vector<MicrophoneUse>& uses, const std::string& self);

}  // namespace platform
