#pragma once

#include "engine3d/scene/Camera.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/MotionClock.h"

#include <functional>
#include <memory>

namespace sealengine {

class CInstance;
class CModelResourceManager;
class CParticleEffect;
class CSurfaceTextureCache;
struct SDisplaySettings;

// The frame the views build for: where the camera stands, as they face
// and sort by it, and how far time moved on.
struct SViewFrame {
    math3d::S3D cameraPosition;
    math3d::S3D up{0.0f, 1.0f, 0.0f};
    math3d::S3D right{1.0f, 0.0f, 0.0f};
    math3d::SMatrix view;
    int elapsed = 0;
    // False for a frame drawn only to be measured: effects stay silent.
    bool playsSounds = true;
};

// What an instance view asks of the particle effect it shows. The CPU half
// (Setup) may run on the worker; the rest runs on the main thread.
class IInstanceEffectView : public CDrawInstance {
public:
    virtual bool Setup(const std::shared_ptr<CParticleEffect>& effect, int instanceNumber) = 0;
    virtual bool PrepareTextures(IGraphEngine& engine) = 0;
    // An active camera particle may take the frame's camera over.
    virtual bool BuildCamera(CInstance& instance, SCameraOrientation& camera) = 0;
    // The emitters and particles at the instance's frame.
    virtual bool Update(float frame, CInstance& instance) = 0;
    virtual bool Build(CInstance& instance, std::int32_t playMode, const SViewFrame& frame,
                       const SDisplaySettings& display, IGraphEngine& engine) = 0;
};

// Makes the effect views of a renderer's instances over its surface
// textures; without one, effect instances show nothing.
using EffectViewFactory = std::function<std::unique_ptr<IInstanceEffectView>(CSurfaceTextureCache* textures,
                                                                             CModelResourceManager* resources)>;

} // namespace sealengine
