// The order of a sorted list on Windows (its word sort, case ignored), for
// names Windows-1252 can hold, so that a position in a sound list means the
// same file on every system. Word sort passes over hyphens and apostrophes
// but for ties, puts punctuation before digits and digits before letters,
// and compares accents only where the letters tie.
#pragma once

#include <string_view>

namespace platform {

// <0, 0 or >0. Texts that tie go in the order of their Windows-1252 bytes;
// names Windows-1252 cannot hold come after all others, in byte order.
int CompareAsWindowsLists(std::string_view a, std::string_view b);

}  // namespace platform
