#include "platform/sound_lifetime.h"

#include <algorithm>

namespace platform {

SoundLifetime::Clock::time_point SoundLifetime::Due() const {
    return std::max(readyUntil_, soundEnd_ + kTail);
}

SoundLifetime::Step SoundLifetime::At(Clock::time_point now, bool asleep) const {
    if (asleep || now < Due()) {
        return Step::Wait;
    }
    return held_ ? Step::CloseStream : Step::LetGo;
}

SoundLifetime::Clock::time_point SoundLifetime::NextLook(Clock::time_point now, bool asleep) const {
    // Asleep between strikes, the next strike may come: a tail after now.
    return asleep ? std::max(Due(), now + kTail) : std::max(Due(), now);
}

}  // namespace platform
