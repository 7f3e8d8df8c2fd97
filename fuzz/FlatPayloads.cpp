// Reads arbitrary bytes as a Flat's payloads: the first byte is the format
// version, the rest is read as a time line, a stop motion and an emitter in
// turn. Seeds in corpus/FlatPayloads: made by merel-flat seeds.
#include "parts/flat/FlatEmitterData.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatStopMotionData.h"
#include "parts/flat/FlatTimeLineData.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t version = data[0];
    const std::uint8_t* begin = data + 1;
    const std::uint8_t* end = data + size;

    auto* timeLine = new partsengine::CFlatTimeLineData;
    fileimage::CFileImageAnalyser timeLineReader(begin, end);
    if (timeLine->Read(timeLineReader, version)) {
        timeLine->AddRootSoundLayer();
        volatile std::int64_t sum = timeLine->GetEndFrame();
        for (const auto& layer : timeLine->GetLayers()) {
            // Only graphic layers pay for their frames in bytes; the others
            // may claim a million each.
            if (layer->GetKind() != partsengine::flatformat::kLayerGraphic)
                continue;
            for (std::int64_t frame = layer->GetFirstFrame(); frame <= layer->GetLastFrame(); ++frame)
                sum = sum + static_cast<std::int64_t>(layer->GetGraphicKeys(static_cast<std::int32_t>(frame)).size());
        }
    }
    timeLine->Release();

    auto* stopMotion = new partsengine::CFlatStopMotionData;
    fileimage::CFileImageAnalyser stopMotionReader(begin, end);
    stopMotion->Read(stopMotionReader);
    stopMotion->Release();

    auto* emitter = new partsengine::CFlatEmitterData;
    fileimage::CFileImageAnalyser emitterReader(begin, end);
    emitter->Read(version, emitterReader);
    emitter->Release();
    return 0;
}
