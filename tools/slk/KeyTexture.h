#pragma once

#include "foundation/graphics/GraphEngine.h"

namespace slkpack {

// The switches read only whether a texture is there and, for the normal
// map, whether it has alpha.
class CKeyTexture final : public ITexture {
public:
    explicit CKeyTexture(bool alpha) : m_alpha(alpha) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Create(ISurface*, bool) override { return false; }
    void Clear() override {}
    bool IsCreated() override { return true; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return m_alpha; }
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
    int GetImageWidth() override { return 1; }
    int GetImageHeight() override { return 1; }
    bool Bind(int, int, int, bool) override { return true; }

private:
    bool m_alpha;
};

} // namespace slkpack
