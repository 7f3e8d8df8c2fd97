/*
 * Stores the outline settings as six consecutive floats, width, parameter and four colour
 * components, in the same order for writing and reading.
 */
#include "engine3d/scene/EdgeSetting.h"

#include "engine3d/scene/EngineRecords.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <bit>

namespace sealengine {

void EdgeSetting::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteFloat(EdgeWidth);
    maker.WriteFloat(EdgeParam);
    for (const float component : EdgeColor)
        maker.WriteFloat(component);
}

bool EdgeSetting::Load(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t red = 0;
    float rest[3];
    if (!reader.ReadFloat(EdgeWidth) || !reader.ReadFloat(EdgeParam) || !ReadIntAndVector3(reader, red, rest))
        return false;
    // The record reader delivers these four bytes as an integer, so the bits are reinterpreted,
    // not converted: 0x3F800000 becomes 1.0.
    EdgeColor[0] = std::bit_cast<float>(red);
    for (int i = 0; i < 3; ++i)
        EdgeColor[i + 1] = rest[i];
    return true;
}

} // namespace sealengine
