/*
 * Writes a layer's shadow values to a file image and reads them back. The values carry no tags, so
 * Save and Load must keep the same order. A Load that fails leaves the fields read so far changed.
 */
#include "engine3d/scene/ShadowSetting.h"

#include "engine3d/scene/EngineRecords.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <bit>

namespace sealengine {

namespace {

bool ReadPaddedList(fileimage::CFileImageAnalyser& reader, std::vector<float>& list, const std::vector<float>& fill)
{
    if (!ReadIntVector(reader, list))
        return false;
    // Only the missing tail is added: a slice list of two entries gets 0.975 and 1 as its third
    // and fourth. A longer list is kept whole.
    for (std::size_t i = list.size(); i < fill.size(); ++i)
        list.push_back(fill[i]);
    return true;
}

} // namespace

void ShadowSetting::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(Enabled);
    maker.WriteInt32(FitType);
    for (const float component : LightDirection)
        maker.WriteFloat(component);
    maker.WriteFloat(Bias);
    maker.WriteInt32(SizeLevel);
    WriteIntVector(maker, NearDistances);
    WriteIntVector(maker, SliceDepths);
    maker.WriteFloat(ShadowFactor);
    maker.WriteFloat(MinRadius);
}

bool ShadowSetting::Load(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t direction[3];
    if (!reader.ReadInt32(Enabled) || !reader.ReadInt32(FitType) || !ReadIntTriple(reader, direction))
        return false;
    // The triple is read as integers, so the bits are reinterpreted; a plain conversion would
    // change the values.
    for (int i = 0; i < 3; ++i)
        LightDirection[i] = std::bit_cast<float>(direction[i]);
    return reader.ReadFloat(Bias) && reader.ReadInt32(SizeLevel) &&
           ReadPaddedList(reader, NearDistances, DefaultNearDistances()) &&
           ReadPaddedList(reader, SliceDepths, DefaultSliceDepths()) && reader.ReadFloat(ShadowFactor) &&
           reader.ReadFloat(MinRadius);
}

} // namespace sealengine
