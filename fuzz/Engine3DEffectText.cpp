// Reads arbitrary bytes as a particle effect text (".3de"). A text that
// reads must write, and what was written must read and write again to the
// same bytes, so that an effect an editor saves always loads again.
#include "engine3d/core/ErrorReport.h"
#include "engine3d/particles/ParticleEffect.h"
#include "platform/Headless.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool mainThread = [] {
        sealengine::SetMainThreadToCurrent();
        return true;
    }();
    (void)mainThread;
    sealengine::CParticleEffect effect("fuzz", "fuzz.3de");
    if (effect.ReadText(data, size)) {
        std::vector<std::uint8_t> first;
        if (!effect.WriteText(first))
            std::abort();
        sealengine::CParticleEffect again("fuzz", "fuzz.3de");
        std::vector<std::uint8_t> second;
        if (!again.ReadText(first.data(), first.size()) || !again.WriteText(second) || second != first)
            std::abort();
        // The evaluations the views make, over the frames the effect spans.
        std::int32_t begin = 0;
        std::int32_t end = 0;
        effect.GetFrameRange(begin, end);
        for (const sealengine::CParticleEffectObject& object : effect.GetObjects()) {
            for (const float t : {static_cast<float>(begin), static_cast<float>(end), 0.5f, -3.0f, 17.25f}) {
                object.GetPositionAt(t);
                object.GetMoveDirectionAt(t);
                object.GetRotationAt(t);
                object.GetSizeAt(t);
                object.GetMultiplyColourAt(t);
            }
        }
    }
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
