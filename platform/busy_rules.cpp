/*
 * Turns the shell's notification state into a busy reason, and decides from the recorded
 * microphone uses whether a call is under way. Program names are compared after ASCII case
 * folding.
 */
#include "platform/busy_rules.h"

#include <algorithm>

namespace platform {

namespace {

// The values of QUERY_USER_NOTIFICATION_STATE.
enum : int {
    kNotPresent = 1,
    kBusy = 2,
    kRunningD3dFullScreen = 3,
    kPresentationMode = 4,
    kAcceptsNotifications = 5,
    kQuietTime = 6,
    kApp = 7,
};

// Paths in the privacy records differ in case from the system's own.
std::string Folded(std::string text) {
    // Only ASCII A to Z are lowered. Other bytes, including any in other code pages, pass through
    // unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return text;
}

}  // namespace

platform::BusyReason FromNotificationState(int state) {
    switch (state) {
        case kBusy:
        case kRunningD3dFullScreen:
        case kPresentationMode:
            return platform::BusyReason::FullScreen;
        case kQuietTime:
            return platform::BusyReason::DoNotDisturb;
        case kNotPresent:
        case kAcceptsNotifications:
        case kApp:
        // Any value outside the enum lands here too, so it counts as not busy.
        default:
            return platform::BusyReason::None;
    }
}

bool AnyCall(const std::vector<MicrophoneUse>& uses, const std::string& self) {
    const std::string own = Folded(self);
    return std::any_of(uses.begin(), uses.end(), [&](const MicrophoneUse& use) {
        // A use with a zero start never counts, whatever its stop. Our own program is excluded
        // after folding, so "C:#X" equals "c:#x".
        return use.start != 0 && use.stop == 0 && Folded(use.program) != own;
    });
}

}  // namespace platform
