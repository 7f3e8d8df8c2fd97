#pragma once

#include "engine3d/core/LightParamList.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/DepthOfFieldSetting.h"
#include "engine3d/scene/EdgeSetting.h"
#include "engine3d/scene/RenderSwitches.h"
#include "engine3d/scene/ShadowSetting.h"
#include "engine3d/scene/ViewFrustum.h"

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// A layer's render block A: four values and a colour the renderer takes.
struct SRenderBlockA {
    std::int32_t A0 = 0;
    float A1 = 1.0f;
    float A2 = 10.0f;
    float ColorA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float A3 = 1.0f;
};

// The part of the screen a layer draws into, in pixels.
struct SViewportRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1280;
    std::int32_t height = 720;
};

// The projection of width x height pixels from near to far; a field of
// view of 0 or below makes the orthographic form of scale -fieldOfView.
// Sizes that would divide by zero leave their elements 0.
SProjectionRecord MakeProjection(std::int32_t width, std::int32_t height, float nearDistance, float farDistance,
                                 float fieldOfView);

// An angle brought into [0, 360); false for one that is not finite.
bool WrapAngle(float degrees, float& wrapped);

// Everything of a layer its state image keeps, in the image's order. The
// layer flag and its three values are the depth-of-field setting, render
// block B the edge setting, the settings block the render switches (W0 to
// W7 their extra values 1 to 8).
struct SLayerSettings {
    SLayerSettings();

    // Angle Y is the camera's yaw, angle X its pitch, both in [0, 360).
    CCamera camera;
    DepthOfFieldSetting depthOfField;
    ShadowSetting shadow;
    SRenderBlockA renderA;
    EdgeSetting edge;
    SProjectionRecord projection;
    SViewportRect viewport;
    std::int32_t drawMode = 0;
    RenderSwitches switches;
    std::int32_t wordZ = 0;
    std::int32_t wordX = 0;
    std::int32_t wordY = 1;
    CLightParamList lights;
    std::vector<float> nineValues = std::vector<float>(kNineValueCount, 0.0f);

    static constexpr std::size_t kNineValueCount = 9;

    void Save(fileimage::CFileImageMaker& maker) const;
    // Reads the image's order into this record; false at the first value
    // that is not all there or cannot stand (an angle that is not finite).
    bool Load(fileimage::CFileImageAnalyser& reader);
};

} // namespace sealengine
