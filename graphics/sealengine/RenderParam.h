#pragma once

#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"

#include <memory>
#include <vector>

// The parameter blocks of a 3-D draw that the graph engine's shader manager
// reads when it sets a model pass up. The getters' order is part of the
// contract with the 3-D engine; each block is a plain (not counted) object.
class IRenderShadowParam {
public:
    virtual const float* GetShadowMatrix() = 0;
    virtual float GetShadowBias() = 0;
    virtual float GetLightVectorX() = 0;
    virtual float GetLightVectorY() = 0;
    virtual float GetLightVectorZ() = 0;
    virtual float GetSliceStart() = 0;
    virtual ~IRenderShadowParam() = default;
};

class IRenderParam {
public:
    virtual float GetEyePositionX() = 0;
    virtual float GetEyePositionY() = 0;
    virtual float GetEyePositionZ() = 0;
    virtual const float* GetViewMatrix() = 0;
    virtual float GetNearClip() = 0;
    virtual float GetFarClip() = 0;
    virtual const float* GetProjectionMatrix() = 0;
    virtual int GetTextureFilter() = 0;
    // The first of the shadow blocks; may be null.
    virtual IRenderShadowParam* GetShadowParams() = 0;
    virtual int GetFogMode() = 0;
    virtual int GetDepthMapWidth() = 0;
    virtual int GetDepthMapHeight() = 0;
    virtual IRenderTexture* GetDepthMap() = 0;
    virtual int GetLightingMode() = 0;
    virtual int GetLightMapMode() = 0;
    virtual int GetSpecularMode() = 0;
    virtual int GetSoftFogEdgeMode() = 0;
    virtual float GetSoftFogEdgeDistance() = 0;
    virtual bool GetEdgePass() = 0;
    virtual float GetEdgeWidth() = 0;
    virtual float GetEdgeParam() = 0;
    virtual float GetEdgeColorR() = 0;
    virtual float GetEdgeColorG() = 0;
    virtual float GetEdgeColorB() = 0;
    virtual int GetViewportWidth() = 0;
    virtual int GetViewportHeight() = 0;
    // Entry index (0-40) of the light block; 0 above 40 or without a block.
    virtual float GetLightParam(unsigned index) = 0;
    virtual bool GetShadowEnabled() = 0;
    virtual float GetShadowFactor() = 0;
    virtual int GetDebugMode() = 0;
    // The depth map's guard band (graphics::SGuardBand): the view lies this
    // many texels inside each edge of the map's width x height.
    virtual int GetDepthMapMargin() = 0;
    virtual ~IRenderParam() = default;
};

namespace sealengine {

class CRenderShadowParam final : public IRenderShadowParam {
public:
    CRenderShadowParam() { math3d::MatrixIdentity(shadowMatrix); }
    CRenderShadowParam(float bias, const math3d::SMatrix& matrix, const float (&light)[3], float sliceStart);

    const float* GetShadowMatrix() override { return shadowMatrix.m; }
    float GetShadowBias() override { return shadowBias; }
    float GetLightVectorX() override { return lightVector[0]; }
    float GetLightVectorY() override { return lightVector[1]; }
    float GetLightVectorZ() override { return lightVector[2]; }
    float GetSliceStart() override { return sliceStart; }

    math3d::SMatrix shadowMatrix;
    float shadowBias = 0.0f;
    float lightVector[4] = {};
    float sliceStart = 0.0f;
};

// How a 3-D layer is seen this frame. A value object: its owner writes the
// fields directly.
class CRenderParam final : public IRenderParam {
public:
    static constexpr unsigned kLightParamCount = 41;

    CRenderParam();

    float GetEyePositionX() override { return eyePosition[0]; }
    float GetEyePositionY() override { return eyePosition[1]; }
    float GetEyePositionZ() override { return eyePosition[2]; }
    const float* GetViewMatrix() override { return viewMatrix.m; }
    float GetNearClip() override { return nearClip; }
    float GetFarClip() override { return farClip; }
    const float* GetProjectionMatrix() override { return projectionMatrix.m; }
    int GetTextureFilter() override { return textureFilter; }
    IRenderShadowParam* GetShadowParams() override { return &shadowParams[0]; }
    int GetFogMode() override { return fogMode; }
    int GetDepthMapWidth() override { return depthMapWidth; }
    int GetDepthMapHeight() override { return depthMapHeight; }
    IRenderTexture* GetDepthMap() override { return depthMap; }
    int GetLightingMode() override { return lightingMode; }
    int GetLightMapMode() override { return lightMapMode; }
    int GetSpecularMode() override { return specularMode; }
    int GetSoftFogEdgeMode() override { return softFogEdgeMode; }
    float GetSoftFogEdgeDistance() override { return softFogEdgeDistance; }
    bool GetEdgePass() override { return edgePass; }
    float GetEdgeWidth() override { return edgeWidth; }
    float GetEdgeParam() override { return edgeParam; }
    float GetEdgeColorR() override { return edgeColor[0]; }
    float GetEdgeColorG() override { return edgeColor[1]; }
    float GetEdgeColorB() override { return edgeColor[2]; }
    int GetViewportWidth() override { return viewportWidth; }
    int GetViewportHeight() override { return viewportHeight; }
    float GetLightParam(unsigned index) override;
    bool GetShadowEnabled() override { return shadowEnabled; }
    float GetShadowFactor() override { return shadowFactor; }
    int GetDebugMode() override { return debugMode; }
    int GetDepthMapMargin() override { return depthMapMargin; }

    // Copies matrix, bias, light vector and slice start into the first
    // shadow block.
    void SetShadowParam(const CRenderShadowParam& shadow);

    float eyePosition[3] = {};
    math3d::SMatrix viewMatrix;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    math3d::SMatrix projectionMatrix;
    int textureFilter = 1;
    CRenderShadowParam shadowParams[3];
    int shadowStageActive = 0;
    int fogMode = 0;
    int depthMapWidth = 1;
    int depthMapHeight = 1;
    int depthMapMargin = 0;
    IRenderTexture* depthMap = nullptr;
    int lightingMode = 1;
    int lightMapMode = 0;
    int specularMode = 0;
    int softFogEdgeMode = 0;
    float softFogEdgeDistance = 0.0f;
    bool edgePass = false;
    float edgeWidth = 0.02f;
    float edgeParam = 0.0f;
    float edgeColor[4] = {};
    int viewportWidth = 0;
    int viewportHeight = 0;
    // The layer's light block, shared with whoever else holds it.
    std::shared_ptr<const std::vector<float>> lightParams;
    bool shadowEnabled = false;
    float shadowFactor = 0.5f;
    int debugMode = 0;
};

} // namespace sealengine
