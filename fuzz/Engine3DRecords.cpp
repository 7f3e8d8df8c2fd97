// Reads arbitrary bytes as a run of the scene's small engine records, the
// next reader picked by a byte of the input. A record that reads consumed
// exactly its bytes (an integer list writes back as them); one that does not
// consumed nothing, or for a list only its count, and left the list empty.
#include "engine3d/scene/EngineRecords.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fileimage::CFileImageAnalyser reader(data, data + size);
    std::int8_t pick = 0;
    while (reader.ReadInt8(pick)) {
        const std::size_t before = reader.Remaining();
        const std::uint8_t* start = reader.GetCursor();
        switch (static_cast<std::uint8_t>(pick) % 4) {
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
        default: {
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
        }
    }
    return 0;
}
