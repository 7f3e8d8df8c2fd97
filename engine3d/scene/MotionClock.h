#pragma once

#include <cstdint>

namespace sealengine {

// Where a motion, a billboard's pictures or an effect stands in its frames;
// saved as it is, six 4-byte values.
struct SMotionClock {
    enum : std::int32_t { kStopped = 0, kPlayOnce = 1, kLoop = 2 };

    std::int32_t mode = kStopped;
    float frame = 0.0f;
    float firstFrame = 0.0f;
    float lastFrame = 0.0f;
    float loopFirstFrame = 0.0f;
    float loopLastFrame = 0.0f;
};

// Moves the clock on by milliseconds at framesPerSecond: a loop wraps into
// its loop range, a play-once clock stops on reaching its last frame, and
// the frame stays within the first and last frames.
void AdvanceMotionClock(SMotionClock& clock, float milliseconds, float framesPerSecond);

} // namespace sealengine
