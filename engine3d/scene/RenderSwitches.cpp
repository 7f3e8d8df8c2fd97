/*
 * Writes and reads a layer's switches as 32-bit integers: the pair count, the pairs, then the
 * eight values. The default three pairs take 4 + 3 * 8 + 32 = 60 bytes.
 */
#include "engine3d/scene/RenderSwitches.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

void RenderSwitches::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(static_cast<std::int32_t>(Map.size()));
    for (const auto& [key, value] : Map) {
        maker.WriteInt32(key);
        maker.WriteInt32(value);
    }
    for (const std::int32_t value : ExtraValues)
        maker.WriteInt32(value);
}

bool RenderSwitches::Load(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    Map.clear();
    // Widened to 64 bits so that pairs * 8 + 32 cannot overflow, even for the largest count.
    const std::uint64_t pairs = count < 0 ? 0 : static_cast<std::uint64_t>(count);
    // One check covers all the reads below. When it fails the map is already empty, but
    // ExtraValues keep their old contents.
    if (reader.Remaining() < pairs * 8 + 32)
        return false;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        // The key needs its own statement: in a single assignment C++17 evaluates the right side
        // first and would take the value for the key.
        const std::int32_t key = reader.GetInt32();
        Map[key] = reader.GetInt32();
    }
    for (std::int32_t& value : ExtraValues)
        value = reader.GetInt32();
    return true;
}

} // namespace sealengine
