#pragma once

#include "engine3d/core/vuza/LayerSettings.h"
#include "engine3d/scene/2DDetection.h"
#include "engine3d/scene/InstanceTable.h"
#include "foundation/math3d/Vector.h"

#include <array>
#include <cstdint>
#include <memory>

class IGraphEngine;
class ITimer;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CLayerRenderer;
class CModelResourceManager;

// One 3-D layer's world: its camera and projection, its settings, its
// instances with their ground and, while it draws, its renderer. Main
// thread.
class CLayerScene {
public:
    // Names the calling thread as the engine's main thread. The graph
    // engine gets a reference of the scene's own; the rest is borrowed.
    CLayerScene(ITimer* timer, IGraphEngine* graphEngine, CModelResourceManager* resources,
                thread::CWorkerThreadManager* worker);
    ~CLayerScene();
    CLayerScene(const CLayerScene&) = delete;
    CLayerScene& operator=(const CLayerScene&) = delete;

    // The frame's model build: the instances' clocks move on by the step
    // since the last one (1 ms the first time and when no time passed, at
    // most 100 ms), errors queued while it runs shown together afterwards.
    bool BuildModel();
    // The renderer's view build and draw, errors queued while they run; a
    // failed draw leaves the layer undrawn for the rest of its life.
    bool BuildView();
    bool Draw();

    // Keeps the mode; a mode above 0 makes the renderer unless suspended,
    // 0 or below drops it. False when the renderer cannot be made.
    bool SetDrawMode(int mode);
    int GetDrawMode() const { return m_settings.drawMode; }
    bool CreateRenderer();
    bool IsLoading() const;
    bool Suspend();
    bool Resume();
    bool IsSuspended() const { return m_suspended; }
    // Switches where loads started from now on run.
    void SetThreadLoading(bool on);
    bool IsThreadLoading() const { return m_threadLoading; }
    // The graph engine is dropping its device objects.
    void ReleaseDevice();

    // The layer's state image.
    void Save(fileimage::CFileImageMaker& maker) const;
    // False for an image of another version, one cut short or one holding
    // what cannot stand; the scene then stays as it was.
    bool Load(fileimage::CFileImageAnalyser& reader);

    // The near-to-far segment under a pixel of the viewport; false, writing
    // nothing, outside it.
    bool ScreenToSegment(int x, int y, math3d::S3D& nearPoint, math3d::S3D& farPoint) const;
    // The pixel a world point shows at; false outside the camera's view or
    // the screen.
    bool WorldToScreen(const math3d::S3D& point, int& x, int& y) const;
    // Where the pixel's segment meets the instance's collision polygons,
    // nearest the camera; false outside the viewport, for an empty or
    // missing instance and without a hit.
    bool PickInstance(std::int32_t instance, int x, int y, math3d::S3D& hit);
    // The same on the layer's ground.
    bool PickGround(int x, int y, math3d::S3D& hit);

    // False, keeping the old angle, for one that is not finite.
    bool SetCameraAngleY(float degrees) { return WrapAngle(degrees, m_settings.camera.yaw); }
    bool SetCameraAngleX(float degrees) { return WrapAngle(degrees, m_settings.camera.pitch); }
    // The camera's right, up and forward directions in world space.
    math3d::S3D GetCameraAxis(int axis) const;
    // False, changing nothing, for a view beyond the surface limit: the
    // frames drawn at the view's size (the histogram's among them) are
    // pictures like any other.
    bool SetProjection(std::int32_t width, std::int32_t height, float nearDistance, float farDistance,
                       float fieldOfView);
    // False, keeping the old one, for a viewport beyond the surface limit:
    // the ambient occlusion's pictures are made at its size.
    bool SetViewport(const SViewportRect& viewport);

    SLayerSettings& Settings() { return m_settings; }
    const SLayerSettings& Settings() const { return m_settings; }
    // The seven words V0 to V6, which no image keeps.
    std::array<std::int32_t, 7>& Words() { return m_words; }
    int GetInstanceSlotCount() const { return m_instances.GetCount(); }
    CInstanceTable& GetInstances() { return m_instances; }
    C2DDetection& GetDetection() { return m_detection; }
    // Instances that follow the layer's speed advance by the step times
    // this factor.
    void SetSpeedFactor(int factor) { m_speedFactor = factor; }
    int GetSpeedFactor() const { return m_speedFactor; }
    // The step of the last model build, in milliseconds.
    int GetFrameStep() const { return m_frameStep; }
    IGraphEngine* GetGraphEngine() const { return m_graphEngine; }
    // Null while the layer does not draw.
    CLayerRenderer* GetRenderer() const { return m_renderer.get(); }
    // The layer drawn once offscreen, its colour bytes counted; false
    // without a renderer.
    bool RenderHistogram(int* counts);

private:
    math3d::SMatrix GetViewProjection() const;

    SLayerSettings m_settings;
    std::array<std::int32_t, 7> m_words{};
    ITimer* m_timer;
    IGraphEngine* m_graphEngine;
    CModelResourceManager* m_resources;
    thread::CWorkerThreadManager* m_worker;
    // The instances register their ground with the detection, so it goes
    // after them.
    C2DDetection m_detection;
    CInstanceTable m_instances;
    // Its views hold the instances: it goes first.
    std::unique_ptr<CLayerRenderer> m_renderer;
    bool m_drawEnabled = true;
    int m_speedFactor = 1;
    std::uint32_t m_lastBuildTime = 0;
    int m_frameStep = 1;
    bool m_threadLoading = true;
    bool m_suspended = false;
};

} // namespace sealengine
