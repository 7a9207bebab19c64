/*
 * Keeps the program's current directory, captured from the process on first use unless set, and
 * builds name lookups on it: existence, folder comparison, where a document opens from, and
 * listing files by pattern. Filesystem calls take an error_code, so a failure comes back as false
 * or an empty result.
 */
#include "platform/files.h"

#include <system_error>

#include "platform/runtime.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
fs::path& Current() {
    static fs::path current;
    return current;
}
}  // namespace

void CaptureCurrentDirectory() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    // An unreadable working directory falls back to ".", so names then resolve against whatever
    // the working directory is at that moment.
    Current() = error ? fs::path(".") : here;
}

void SetCurrentDirectory(const fs::path& directory) {
    Current() = directory;
}

const fs::path& CurrentDirectory() {
    // Empty means never captured or set; setting an empty path makes the next call capture again.
    if (Current().empty()) {
        CaptureCurrentDirectory();
    }
    return Current();
}

bool EntryExists(std::string_view name) {
    if (name.empty() || name.find_first_of("?*") != std::string_view::npos) {
        return false;
    }
    const fs::path path = ResolvePath(name);
    std::error_code error;
    // An error from exists counts as no entry.
    return !path.empty() && fs::exists(path, error);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, error) && !error;
}

Document DocumentFor(const std::string& target, const fs::path& installed) {
    // Any "://" marks a web address, which is passed on untouched.
    if (target.find("://") != std::string::npos) {
        return {target, {}};
    }
    std::error_code error;
    const fs::path here = ResolvePath(target);
    if (!here.empty() && fs::is_regular_file(here, error)) {
        return {{}, here};
    }
    if (!here.empty() && !installed.empty()) {
        // Only the file name is tried in `installed`: "docs/help.html" is looked for as
        // installed/help.html.
        const fs::path there = (installed / here.filename()).lexically_normal();
        if (fs::is_regular_file(there, error)) {
            return {{}, there};
        }
    }
    return {};
}

std::vector<std::string> ListFiles(std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code error;
    // An error while opening or advancing ends the listing with the names already gathered; their
    // order is the directory's own.
    for (fs::directory_iterator it(CurrentDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError)) {
            continue;
        }
        std::string name = NameOf(it->path().filename());
        if (MatchesPatternNoCase(name, pattern)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace platform
