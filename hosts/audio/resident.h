// Memory a program only reads now and then, given back between uses.
#pragma once

#include <cstdint>
#include <span>

namespace audio {

// Lets the system take back the whole pages within `bytes`, which must be
// read-only data of the program's own file (the built-in chime): they are
// read again from the file, unchanged, when next used.
void GiveBack(std::span<const std::uint8_t> bytes);

}  // namespace audio
