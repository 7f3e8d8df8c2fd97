#pragma once

#include "foundation/common/Interface.h"

#include <vector>

namespace zure {

// One stage of a filter chain. Samples are floats on the integer scale of
// the source PCM. A block arrives with the frames read (at most the frames
// asked for); a stage with a tail may append zeros up to that count to
// play its tail out.
class IFilterProcess : public IInterface {
public:
    virtual void ProcessMono(std::vector<float>& block, int frames) = 0;
    virtual void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) = 0;
    // Frames of output the stage can still give after its input ended.
    virtual unsigned GetTailLength() = 0;
    // The stage works on two channels only.
    virtual bool NeedsStereo() = 0;

protected:
    ~IFilterProcess() = default;
};

// Appends zeros to the block up to min(its length + tail, frames).
void AppendTail(std::vector<float>& block, unsigned tail, int frames);

// How long a recirculating line of delay frames and gain g rings until it
// has fallen by 40 dB, in whole periods of the delay.
unsigned DecayTail(float gain, unsigned delay);

// A float sample back on the integer scale: saturated to [low, high],
// no number as 0.
int SaturateSample(float value, int low, int high);

} // namespace zure
