#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/RefCounter.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "parts/flat/FlatLayerData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// One time line: its layers in file order and the last frame any of them
// covers. Read once, then only read; views hold references.
class CFlatTimeLineData final : public common::SuicideRefCounter<IInterface> {
public:
    CFlatTimeLineData() = default;

    // Clears, then reads a time-line payload of the format version.
    bool Read(fileimage::CFileImageAnalyser& reader, std::int32_t version);
    // Appends the root sound layer (the main time line's, after a read).
    bool AddRootSoundLayer();
    void Clear();

    const std::vector<common::CCountedRef<CFlatLayerData>>& GetLayers() const { return m_layers; }
    // -1 while there is no layer.
    std::int32_t GetEndFrame() const { return m_endFrame; }

private:
    ~CFlatTimeLineData() override = default;

    void Append(common::CCountedRef<CFlatLayerData> layer);

    std::vector<common::CCountedRef<CFlatLayerData>> m_layers;
    std::int32_t m_endFrame = -1;
};

} // namespace partsengine
