#pragma once

#include "engine3d/scene/BlurBuffer.h"
#include "engine3d/scene/ViewFrustum.h"

#include "foundation/math3d/Matrix.h"

class IMatrixIndexList;
class IMatrixList;

namespace sealengine {

class CDrawParam;
class CSphereVolumeList;

// The frame's camera and light, as a shadow map is fitted to them.
struct SShadowView {
    SShadowView() { math3d::MatrixIdentity(cameraView); }

    math3d::S3D eyePosition;
    math3d::S3D cameraForward;
    math3d::SMatrix cameraView;
    SProjectionRecord cameraProjection;
    math3d::S3D lightDirection;
    float nearDistance = 1.0f;
};

// The layer's shadow casters seen from its light, in a two-channel float
// target that is blurred for the main pass, with the matrix that takes a
// world point to its place in the map.
class ShadowMap {
public:
    explicit ShadowMap(IGraphEngine& engine);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // The edge is 4096 halved level times (0 to 12; below 0 counts as 0).
    // Shows a message when the targets or the debug sprite cannot be made.
    bool Create(int sizeLevel);
    static int EdgeOf(int sizeLevel);
    void Release();

    // Around the casters' bounding sphere, at least minRadius across.
    void FitToCasters(float minRadius, const CSphereVolumeList& casters);
    // Around the camera's view between two normalised depths, warped along
    // the camera's forward direction.
    void FitToCameraSlice(float nearDepth, float farDepth);

    bool Begin();
    bool End();
    bool Blur();
    // Sets the engine up for one caster; the caller draws its triangles.
    bool DrawCaster(const math3d::SMatrix& world, bool skinned, bool instanced, IMatrixList* bones,
                    IMatrixIndexList* palette, const CDrawParam& draw);
    // The map's debug picture, 128 x 128 pixels of the target from (x, y),
    // cut to the rectangle of width x height from there: the sprite is
    // shrunk to the part that fits and shows that part of the map, so that
    // nothing of it falls beyond the rectangle and none of it is scaled.
    bool DrawDebug(int x, int y, int width, int height);

    // What the set copies in before each fit.
    SShadowView view;

    bool IsCreated() const { return m_created; }
    IGraphEngine& GetEngine() { return m_engine; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSizeLevel() const { return m_sizeLevel; }
    const math3d::SMatrix& GetLightView() const { return m_lightView; }
    const math3d::SMatrix& GetLightProjection() const { return m_lightProjection; }
    const math3d::SMatrix& GetShadowMatrix() const { return m_shadowMatrix; }
    const math3d::SMatrix& GetTextureBias() const { return m_textureBias; }
    RenderTargetHolder& GetTarget() { return m_target; }
    CBlurBuffer& GetBlur() { return m_blur; }
    ScreenQuad& GetDebugSprite() { return m_debugSprite; }

private:
    void SetTextureBias();
    void SetShadowMatrix();

    IGraphEngine& m_engine;
    bool m_created = false;
    RenderTargetHolder m_target;
    int m_width = 1024;
    int m_height = 1024;
    int m_sizeLevel = 2;
    CBlurBuffer m_blur;
    math3d::SMatrix m_textureBias;
    math3d::SMatrix m_lightView;
    math3d::SMatrix m_lightProjection;
    math3d::SMatrix m_shadowMatrix;
    bool m_begun = false;
    common::CInterfacePtr<IViewport> m_viewport;
    ScreenQuad m_debugSprite;
};

} // namespace sealengine
