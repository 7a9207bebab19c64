/*
 * Judges whether the user is busy. It reads the microphone consent records under
 * HKEY_CURRENT_USER, both the named store-app records and those under NonPackaged, into start and
 * stop ticks, then asks platform::AnyCall about them, passing this program's own record name. Only
 * when that finds no call does it fall back to the shell's notification state, and it answers None
 * if that query fails too.
 */
#include "hosts/win32/busy.h"

#include <iterator>

#include "hosts/win32/win32.h"
#include "platform/busy_rules.h"

namespace win32host {

namespace {

// Where the privacy settings record each program's use of the microphone:
// store apps by name, other programs under NonPackaged by path.
constexpr const wchar_t* kMicrophone =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\"
    L"microphone";

// A missing value, or one that is not a QWORD, reads as 0.
std::uint64_t Ticks(HKEY key, const wchar_t* value) {
    std::uint64_t ticks = 0;
    DWORD size = sizeof ticks;
    if (::RegGetValueW(key, nullptr, value, RRF_RT_REG_QWORD, nullptr, &ticks, &size) !=
        ERROR_SUCCESS) {
        return 0;
    }
    return ticks;
}

void CollectUses(const std::wstring& path, std::vector<platform::MicrophoneUse>& uses) {
    HKEY parent = nullptr;
    // A missing key leaves uses as it was.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &parent) != ERROR_SUCCESS) {
        return;
    }
    wchar_t name[512];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name it
        // read.
        DWORD length = static_cast<DWORD>(std::size(name));
        const LONG status =
            ::RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            continue;  // no program's record has a name this long
        }
        if (status != ERROR_SUCCESS) {
            // ERROR_NO_MORE_ITEMS, or any other failure, ends the enumeration.
            break;
        }
        HKEY child = nullptr;
        if (::RegOpenKeyExW(parent, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            uses.push_back({Narrow(name), Ticks(child, L"LastUsedTimeStart"),
                            Ticks(child, L"LastUsedTimeStop")});
            ::RegCloseKey(child);
        }
    }
    ::RegCloseKey(parent);
}

// This program as its record would be named.
std::string OwnRecordName() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that fills the whole buffer may have been cut short, so it yields an empty name
    // instead.
    std::wstring name(path, length < MAX_PATH ? length : 0);
    for (wchar_t& c : name) {
        // Backslashes become '#', as in the names of the records under NonPackaged.
        if (c == L'\\') {
            c = L'#';
        }
    }
    return Narrow(name);
}

}  // namespace

platform::BusyReason UserBusy() {
    std::vector<platform::MicrophoneUse> uses;
    CollectUses(kMicrophone, uses);
    CollectUses(std::wstring(kMicrophone) + L"\\NonPackaged", uses);
    if (platform::AnyCall(uses, OwnRecordName())) {
        return platform::BusyReason::Call;
    }
    QUERY_USER_NOTIFICATION_STATE state{};
    if (SUCCEEDED(::SHQueryUserNotificationState(&state))) {
        return platform::FromNotificationState(static_cast<int>(state));
    }
    return platform::BusyReason::None;
}

}  // namespace win32host
