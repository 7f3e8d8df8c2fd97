// Loads arbitrary bytes as a Flat file, textures through the real image
// decoder, and on success asks every look-up what a player would: the
// information text, each name's size and picture, every key of every time
// line. Seeds in corpus/FlatFile: made by merel-flat seeds.
#include "fuzz/ImageFuzz.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatFormat.h"

#include <climits>

namespace {

unsigned WalkTimeLine(const partsengine::CFlatTimeLineData* timeLine)
{
    unsigned sum = 0;
    if (!timeLine)
        return sum;
    for (const auto& layer : timeLine->GetLayers()) {
        // Only graphic layers pay for their frames in bytes; the others
        // may claim a million each.
        if (layer->GetKind() == partsengine::flatformat::kLayerGraphic) {
            for (std::int64_t frame = layer->GetFirstFrame(); frame <= layer->GetLastFrame(); ++frame) {
                for (const auto& key : layer->GetGraphicKeys(static_cast<std::int32_t>(frame)))
                    sum += static_cast<unsigned>(key.alpha);
            }
        }
        for (const auto& [frame, key] : layer->GetScriptKeys())
            sum += static_cast<unsigned>(key.text.size()) + (layer->GetScriptKey(frame) != nullptr);
        sum += static_cast<unsigned>(layer->FindScriptKeyFrame("a"));
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;
    imagefuzz::Factory();
    auto* flat = new partsengine::CFlatData;
    if (flat->Load(data, static_cast<int>(size))) {
        volatile unsigned sum = static_cast<unsigned>(flat->GetInformation().size());
        std::vector<std::string> names;
        flat->GetCGNameList(names);
        for (const std::string& name : names) {
            int width = 0;
            int height = 0;
            flat->GetCGSize(name, width, height);
            sum = sum + imagefuzz::Touch(flat->GetTexture(name)) + static_cast<unsigned>(width) +
                  static_cast<unsigned>(height);
        }
        for (const std::string& name : flat->GetStopMotionNames()) {
            int width = 0;
            int height = 0;
            flat->GetCGSize(name, width, height);
        }
        for (const std::string& name : flat->GetTimeLineNames())
            sum = sum + WalkTimeLine(flat->GetTimeLine(name));
        sum = sum + WalkTimeLine(flat->GetMainTimeLine()) + static_cast<unsigned>(flat->FindScriptKeyFrame("label"));
    }
    flat->Release();
    return 0;
}
