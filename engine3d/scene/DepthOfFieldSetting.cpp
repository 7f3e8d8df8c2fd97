/*
 * Writes the switch and three floats and reads them back in the same order, so both methods must
 * change together.
 */
#include "engine3d/scene/DepthOfFieldSetting.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

void DepthOfFieldSetting::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteBool(Enabled);
    for (const float value : Values)
        maker.WriteFloat(value);
}

bool DepthOfFieldSetting::Load(fileimage::CFileImageAnalyser& reader)
{
    // 1 + 3 * 4 bytes; a shorter remainder leaves the setting untouched.
    if (reader.Remaining() < 13)
        return false;
    reader.ReadBool(Enabled);
    for (float& value : Values)
        reader.ReadFloat(value);
    return true;
}

} // namespace sealengine
