#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

namespace sealengine {

// One offscreen target of the renderer, swapped under its lock. The holder
// is its target's one user: letting go of it (Release, Create at another
// size, or the holder's end) empties the target at once rather than
// leaving its pictures to the engine's next collection, at the start of
// the next frame, so that a target remade at another size never holds
// both sizes.
class RenderTargetHolder {
public:
    RenderTargetHolder() = default;
    ~RenderTargetHolder() { Release(); }
    RenderTargetHolder(const RenderTargetHolder&) = delete;
    RenderTargetHolder& operator=(const RenderTargetHolder&) = delete;

    // Format types: 1 four 8-bit channels, 2 four 16-bit floats, 3 two
    // 16-bit floats, 4 one 32-bit float. multisample is the engine's level
    // (0 none); keep is the engine's flag the scene, depth and shadow
    // targets pass as 1. Shows a message when the engine refuses.
    bool Create(int width, int height, int format, int multisample, int keep, IGraphEngine& engine);
    void Release();

    bool Begin();
    // True when there is no target: nothing was begun.
    bool End();
    // As a texture at stage 0, linear and clamped.
    bool BindTexture();
    bool Unbind();

    IRenderTexture* GetTarget() const { return m_target.Get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsCreated() const { return m_created; }

private:
    common::CInterfacePtr<IRenderTexture> m_target;
    int m_width = 0;
    int m_height = 0;
    int m_multisample = 0;
    int m_keep = 0;
    bool m_created = false;
};

} // namespace sealengine
