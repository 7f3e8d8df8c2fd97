// Reads arbitrary bytes as a run of the scene's small engine records and the
// layer's setting records, the next reader picked by a byte of the input. A
// small record that reads consumed exactly its bytes (an integer list writes
// back as them); one that does not consumed nothing, or for a list only its
// count, and left the list empty. A setting record that loads saves an image
// that loads back into the same save image, consuming all of it.
#include "engine3d/scene/DepthOfFieldSetting.h"
#include "engine3d/scene/EdgeSetting.h"
#include "engine3d/scene/EngineRecords.h"
#include "engine3d/scene/RenderSwitches.h"
#include "engine3d/scene/ShadowSetting.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename Setting>
void CheckSettingLoad(fileimage::CFileImageAnalyser& reader)
{
    Setting setting;
    if (!setting.Load(reader))
        return;
    fileimage::CFileImageMaker first;
    setting.Save(first);
    Setting again;
    fileimage::CFileImageAnalyser image(first.GetData(), first.GetData() + first.GetImage().size());
    Check(again.Load(image) && image.Remaining() == 0);
    fileimage::CFileImageMaker second;
    again.Save(second);
    Check(second.GetImage() == first.GetImage());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fileimage::CFileImageAnalyser reader(data, data + size);
    std::int8_t pick = 0;
    while (reader.ReadInt8(pick)) {
        const std::size_t before = reader.Remaining();
        const std::uint8_t* start = reader.GetCursor();
        switch (static_cast<std::uint8_t>(pick) % 8) {
        case 0: {
            std::int32_t values[3];
            const bool ok = sealengine::ReadIntTriple(reader, values);
            Check(before - reader.Remaining() == (ok ? 12u : 0u));
            Check(ok == (before >= 12));
            break;
        }
        case 1: {
            std::int32_t value = 0;
            float vector[3];
            const bool ok = sealengine::ReadIntAndVector3(reader, value, vector);
            Check(before - reader.Remaining() == (ok ? 16u : 0u));
            Check(!ok || std::memcmp(vector, start + 4, 12) == 0);
            break;
        }
        case 2: {
            std::vector<std::int32_t> values{1, 2};
            if (sealengine::ReadIntVector(reader, values)) {
                fileimage::CFileImageMaker maker;
                sealengine::WriteIntVector(maker, values);
                Check(maker.GetImage().size() == before - reader.Remaining());
                Check(std::memcmp(maker.GetData(), start, maker.GetImage().size()) == 0);
            } else {
                Check(values.empty());
                Check(before - reader.Remaining() == (before < 4 ? 0u : 4u));
            }
            break;
        }
        case 3: {
            std::vector<float> values{1.0f};
            if (sealengine::ReadIntVector(reader, values)) {
                fileimage::CFileImageMaker maker;
                sealengine::WriteIntVector(maker, values);
                Check(std::memcmp(maker.GetData(), start, maker.GetImage().size()) == 0);
            } else {
                Check(values.empty());
            }
            break;
        }
        case 4:
            CheckSettingLoad<sealengine::ShadowSetting>(reader);
            break;
        case 5:
            CheckSettingLoad<sealengine::RenderSwitches>(reader);
            break;
        case 6:
            CheckSettingLoad<sealengine::EdgeSetting>(reader);
            break;
        default:
            CheckSettingLoad<sealengine::DepthOfFieldSetting>(reader);
            break;
        }
    }
    return 0;
}
