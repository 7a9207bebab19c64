// What the program and its bell process say to each other, one packet each
// way, over a SEQPACKET socket that is the bell process's descriptor 3.
#pragma once

#include <cstddef>

namespace audio::bell {

constexpr int kDescriptor = 3;
// Given as its one argument: a process of another version (the package
// upgraded under a running program) ends rather than misread a request.
constexpr const char* kVersion = "bells-2";
// A request: its first byte says what; the rest is its text.
// Every request is answered, in order, and the program reads the answers
// when they come: it never waits on this process for long.
enum Request : char {
    kPrepare = 'p',  // answered with kPrepared, once connected or not
    // The bell's name, a NUL, the file; a file that cannot be read rings the
    // chime. Answered with a PlayResult byte and the milliseconds the sound
    // is still heard from then, a 64-bit integer.
    kPlayFile = 'f',
    kPlayChime = 'c',    // the bell's name: answered as kPlayFile
    kAnyCall = 'l',      // one byte, 1 when another program records a call
    kCloseIfIdle = 'i',  // one byte, once done
};
constexpr char kPrepared = 'P';
constexpr char kUnknown = '?';  // a request this process does not know
// A name and a path, with room to spare.
constexpr std::size_t kLargestRequest = 16384;

}  // namespace audio::bell
