/*
 * Moves a frame clock forward by elapsed time. The step is added first, then a looping clock
 * wraps, then the frame is clamped, and the end of a play-once run is tested last, on the clamped
 * frame.
 */
#include "engine3d/scene/MotionClock.h"

namespace sealengine {

namespace {

// A loop range far smaller than the step would take for ever to unwind.
constexpr int kMostLoopRounds = 0x10000;

} // namespace

void AdvanceMotionClock(SMotionClock& clock, float milliseconds, float framesPerSecond)
{
    if (clock.mode == SMotionClock::kStopped)
        return;
    clock.frame += milliseconds * framesPerSecond * 0.001f;
    if (clock.mode == SMotionClock::kLoop) {
        if (clock.loopFirstFrame != clock.loopLastFrame) {
            // With a loop of 10 to 60, frame 61 becomes 61 - 60 + 10 = 11 and exactly 60 becomes
            // 10.
            for (int round = 0; round < kMostLoopRounds && clock.frame >= clock.loopLastFrame; ++round)
                clock.frame = clock.frame - clock.loopLastFrame + clock.loopFirstFrame;
        } else {
            // With equal ends a wrap would subtract and add the same number and use up all its
            // rounds for nothing, so the clock is held there.
            clock.frame = clock.loopFirstFrame;
        }
    }
    if (clock.frame < clock.firstFrame)
        clock.frame = clock.firstFrame;
    else if (clock.frame > clock.lastFrame)
        clock.frame = clock.lastFrame;
    if (clock.mode == SMotionClock::kPlayOnce && clock.frame >= clock.lastFrame)
        clock.mode = SMotionClock::kStopped;
}

} // namespace sealengine
