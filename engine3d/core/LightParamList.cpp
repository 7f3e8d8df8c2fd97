/*
 * Fills, writes and reads back a fixed set of light values. Save and Read must agree on the order
 * of tag, version and floats, as the block has no field names.
 */
#include "engine3d/core/LightParamList.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <string>

namespace sealengine {

namespace {

// A value's position is the index that Get and Set use, so reordering this table changes the
// meaning of the defaults.
constexpr std::array<float, CLightParamList::kCount> kDefaults = {
    1.0f,  1.0f,  0.22f, 0.3f,   0.1f,  0.2f,  0.01f, 0.3f,  -1.0f, -1.0f, 1.0f,  1.2f, 1.2f, 1.2f,
    0.5f,  0.5f,  0.5f,  0.3f,   0.3f,  0.3f,  0.25f, 1.25f, 0.05f, 140.0f, -1.0f, -1.0f, 1.0f, 1.0f,
    1.0f,  1.0f,  0.5f,  0.5f,   0.5f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f, 0.0f};

} // namespace

void CLightParamList::Reset()
{
    m_values = kDefaults;
}

void CLightParamList::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteRawString(std::string_view(formats::kLitpTag, formats::kLitpTagSize));
    maker.WriteInt32(formats::kLitpVersion);
    for (float value : m_values)
        maker.WriteFloat(value);
}

bool CLightParamList::Read(fileimage::CFileImageAnalyser& analyser)
{
    // Resetting first and checking the remaining length before a value is stored keeps a failed
    // read from leaving a mixture: 41 floats need 164 bytes.
    Reset();
    std::string tag;
    std::int32_t version = 0;
    if (!analyser.ReadString(tag, formats::kLitpTagSize) || tag != formats::kLitpTag ||
        !analyser.ReadInt32(version) || version != formats::kLitpVersion ||
        analyser.Remaining() < sizeof(float) * kCount)
        return false;
    for (float& value : m_values)
        analyser.ReadFloat(value);
    return true;
}

} // namespace sealengine
