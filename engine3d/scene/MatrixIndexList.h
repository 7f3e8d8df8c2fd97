#pragma once

#include "graphics/sealengine/DrawParam.h"

#include <cstdint>
#include <vector>

namespace sealengine {

// A mesh part's bone palette as the shader sees it: for each palette slot,
// the bone it stands for.
class CMatrixIndexList final : public IMatrixIndexList {
public:
    int GetCount() override { return static_cast<int>(m_bones.size()); }
    // Bone 0 for a slot outside the palette, so that a stray slot reads a
    // real matrix rather than past the table.
    int GetIndex(int slot) override;

    void Resize(int count) { m_bones.assign(count > 0 ? static_cast<std::size_t>(count) : 0, 0); }
    void Set(int slot, std::int32_t bone) { m_bones[static_cast<std::size_t>(slot)] = bone; }

private:
    std::vector<std::int32_t> m_bones;
};

} // namespace sealengine
