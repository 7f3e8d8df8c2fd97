/*
 * Builds the layer list of a time line from its payload. Layers that were read and the root sound
 * layer both go through one append, which keeps the end frame in step with the list.
 */
#include "parts/flat/FlatTimeLineData.h"

#include "parts/flat/FlatFields.h"
#include "parts/flat/FlatFormat.h"

#include <algorithm>

namespace partsengine {

void CFlatTimeLineData::Clear()
{
    m_layers.clear();
    m_endFrame = -1;
}

bool CFlatTimeLineData::Read(fileimage::CFileImageAnalyser& reader, std::int32_t version)
{
    Clear();
    std::uint32_t count = 0;
    if (!flatfields::ReadCount(reader, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto layer = common::CCountedRef<CFlatLayerData>::Attach(new CFlatLayerData);
        // A layer that fails ends the read; those appended before it stay until the next Clear.
        if (!layer->Read(reader, version))
            return false;
        Append(std::move(layer));
    }
    return true;
}

bool CFlatTimeLineData::AddRootSoundLayer()
{
    auto layer = common::CCountedRef<CFlatLayerData>::Attach(new CFlatLayerData);
    layer->InitRootSoundLayer();
    Append(std::move(layer));
    return true;
}

void CFlatTimeLineData::Append(common::CCountedRef<CFlatLayerData> layer)
{
    // Layers never reach the frame limit, so the last frame fits.
    m_endFrame = static_cast<std::int32_t>(std::max<std::int64_t>(m_endFrame, layer->GetLastFrame()));
    m_layers.push_back(std::move(layer));
}

} // namespace partsengine
