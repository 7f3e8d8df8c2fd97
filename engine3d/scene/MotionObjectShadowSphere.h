#pragma once

#include "engine3d/scene/Sphere.h"
#include "engine3d/scene/SphereVolume.h"

namespace sealengine {

// Shows a shadow caster's bounding sphere as the translucent red ball,
// drawn after every other translucent instance.
class CMotionObjectShadowSphere final : public CDrawInstance {
public:
    // The 16 x 16 ball's buffers, made and filled on the main thread.
    bool Create(IGraphEngine& engine);
    // Moves the ball onto the owner's bounds (refilling lost buffers).
    bool Place(const CSphereVolume& bounds) { return m_sphere.SetSphere(bounds); }

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override
    {
        return m_sphere.Draw(pass, render, engine);
    }
    bool DrawShadow(ShadowMap& map, IGraphEngine* engine) override { return m_sphere.DrawShadow(map, engine); }
    bool IsTranslucent() override { return true; }
    float GetSortDepth() override;
    ITexture* GetTexture(bool /*main*/) override { return nullptr; }
    bool IsShadowCaster() override { return false; }
    CSphereVolume* GetSphereVolume() override { return NoSphereVolume(); }

    const CSphere& GetSphere() const { return m_sphere; }

private:
    CSphere m_sphere;
};

} // namespace sealengine
