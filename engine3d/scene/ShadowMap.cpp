/*
 * Renders shadow casters from the light's side into a texture and works out the matrix that finds
 * a world point in it. Create makes the targets and the texture bias; one of the two fits then
 * sets the light's view and projection, which both DrawCaster and the shadow matrix use. A pass
 * runs Begin, DrawCaster for the casters, then either End or Blur. Matrices act on row vectors, so
 * the leftmost factor of a product applies first.
 */
#include "engine3d/scene/ShadowMap.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/TriangleMath.h"
#include "engine3d/scene/SceneGeometry.h"
#include "engine3d/scene/SceneTexts.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

constexpr int kFullEdge = 4096;
constexpr int kLowestLevel = 12; // an edge of one texel
constexpr int kDebugSide = 128;
// The casters' depth fills 0 to 1/1.1 of the map's range.
constexpr float kDepthScale = 0.9090909f;
constexpr float kLargest = 3.4028235e38f;

math3d::S3D Normalized(const math3d::S3D& v)
{
    math3d::S3D out;
    math3d::Normalize(out, v);
    return out;
}

math3d::SMatrix Product(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    math3d::SMatrix out;
    math3d::MatrixMultiply(out, a, b);
    return out;
}

// p x m with the w the point ends with, divided out unless it is 0 or 1.
math3d::S3D Project(const math3d::S3D& p, const math3d::SMatrix& m)
{
    float out[4];
    // The point is a row with w 1, which is why row 3, the translation, is added unscaled.
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    if (out[3] != 0.0f && out[3] != 1.0f)
        return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    return {out[0], out[1], out[2]};
}

math3d::SMatrix Identity()
{
    math3d::SMatrix m;
    math3d::MatrixIdentity(m);
    return m;
}

} // namespace

ShadowMap::ShadowMap(IGraphEngine& engine)
    : m_engine(engine), m_textureBias(Identity()), m_lightView(Identity()),
      m_lightProjection(Identity()), m_shadowMatrix(Identity())
{
}

ShadowMap::~ShadowMap()
{
    Release();
}

// Level 2 gives 4096 >> 2 = 1024. The clamp keeps the shift in range: -1 gives 4096 and 13 gives
// 1.
int ShadowMap::EdgeOf(int sizeLevel)
{
    return kFullEdge >> std::clamp(sizeLevel, 0, kLowestLevel);
}

// A failure part way leaves m_created false but keeps the pieces already made, until Release or
// the next Create drops them.
bool ShadowMap::Create(int sizeLevel)
{
    Release();
    // Set after Release, which puts the level back to 0. The level is kept as given, while EdgeOf
    // clamps it for the size.
    m_sizeLevel = sizeLevel;
    m_width = m_height = EdgeOf(sizeLevel);
    if (!m_target.Create(m_width, m_height, 3, 0, 1, m_engine) ||
        !m_blur.Create(3, m_width, m_height, 5, m_engine, true, false)) {
        ReportError(texts::kShadowMapBufferFailed);
        return false;
    }
    // Needs the new width and height, as it holds half a texel of each.
    SetTextureBias();
    m_viewport.Reset(m_engine.CreateViewport());
    if (!m_viewport.IsSet())
        return false;
    if (!m_debugSprite.Create(0.0f, 0.0f, m_engine, float(kDebugSide), float(kDebugSide))) {
        ReportError(texts::kShadowMapDebugFailed);
        return false;
    }
    m_created = true;
    return true;
}

// Can be repeated, and also runs at the start of Create. The width, the height and the matrices
// keep their last values.
void ShadowMap::Release()
{
    m_debugSprite.Release();
    m_viewport.Release();
    m_blur.Release();
    m_target.Release();
    m_created = false;
    m_begun = false;
    m_sizeLevel = 0;
}

// Takes x and y from [-1, 1] to [0, 1], with y turned over because texture rows run downwards, and
// adds half a texel. With a width of 1024, x = -1 lands on 0.5 / 1024, the middle of the first
// texel.
void ShadowMap::SetTextureBias()
{
    m_textureBias = Identity();
    m_textureBias(0, 0) = 0.5f;
    m_textureBias(1, 1) = -0.5f;
    m_textureBias(3, 0) = 0.5f + 0.5f / static_cast<float>(m_width);
    m_textureBias(3, 1) = 0.5f + 0.5f / static_cast<float>(m_height);
}

// Has to follow every change of the light's view or projection. A new texture bias from Create
// reaches the shadow matrix only here, at the next fit.
void ShadowMap::SetShadowMatrix()
{
    m_shadowMatrix = Product(Product(m_lightView, m_lightProjection), m_textureBias);
}

// An orthographic fit: the look-at, the move and the scale all go into the light view, and the
// projection stays identity. The light direction is used as it comes, so it must have length 1 for
// the eye to stand exactly half away from the centre; ShadowMapSet::Prepare normalises it.
void ShadowMap::FitToCasters(float minRadius, const CSphereVolumeList& casters)
{
    const math3d::S3D forward = Normalized(view.cameraForward);
    const math3d::S3D& light = view.lightDirection;
    // The double cross product leaves the part of the camera's forward that is at right angles to
    // the light, so the map's y follows the view.
    const math3d::S3D up = Normalized(Cross(light, Normalized(Cross(forward, light))));
    const CSphereVolume bound = casters.GetBoundingSphere();
    // Half the width the map covers. A radius of 10 gives 10.3, so a caster's rim ends at about
    // 0.97 and stays off the map's border.
    const float half = std::max(bound.radius * 1.03f, minRadius);
    const math3d::S3D& c = bound.centre;
    const math3d::S3D eye{c.x - light.x * half, c.y - light.y * half, c.z - light.z * half};
    const math3d::SMatrix lookAt = MatrixLookAt(eye, c, up);

    // The depth range comes from the casters' own spheres, which can be tighter than the bound. If
    // they span 5 to 27, a depth of 16 becomes 11 x 0.909 / 22, about 0.45.
    float nearest = kLargest;
    float farthest = -kLargest;
    for (const CSphereVolume& s : casters.Spheres()) {
        math3d::S3D centre;
        math3d::TransformCoord(centre, s.centre, lookAt);
        nearest = std::min(nearest, centre.z - s.radius);
        farthest = std::max(farthest, centre.z + s.radius);
    }
    math3d::SMatrix move, scale;
    math3d::MatrixTranslation(move, {0.0f, 0.0f, -nearest});
    math3d::MatrixScaling(scale, {1.0f / half, 1.0f / half, kDepthScale / (farthest - nearest)});
    m_lightView = Product(Product(lookAt, move), scale);
    m_lightProjection = Identity();
    SetShadowMatrix();
}

// Builds a perspective across the light rather than along it, so that the part of the slice near
// the camera gets more texels. The slice's corners are taken to light space, the eye is put just
// behind them, and the projection is scaled until they fill the map.
void ShadowMap::FitToCameraSlice(float nearDepth, float farDepth)
{
    const math3d::S3D light = Normalized(view.lightDirection);
    const math3d::S3D forward = Normalized(view.cameraForward);
    const math3d::S3D up = Normalized(Cross(light, Cross(forward, light)));
    const math3d::S3D& eye = view.eyePosition;
    // In this space z runs along the light and y along the camera's forward, as far as that is at
    // right angles to the light.
    const math3d::SMatrix view0 = MatrixLookAt(eye, {eye.x + light.x, eye.y + light.y, eye.z + light.z}, up);

    math3d::SMatrix unproject;
    math3d::MatrixInverse(unproject, Product(view.cameraView, view.cameraProjection.matrix));
    math3d::S3D corners[8];
    math3d::S3D low{kLargest, kLargest, kLargest};
    math3d::S3D high{-kLargest, -kLargest, -kLargest};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 is binary 101, so x is 1, y is -1 and z is farDepth.
        const math3d::S3D ndc{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? farDepth : nearDepth};
        // Back to the world, dividing by w there, then into view0.
        const math3d::S3D world = Project(ndc, unproject);
        math3d::TransformCoord(corners[i], world, view0);
        low = {std::min(low.x, corners[i].x), std::min(low.y, corners[i].y), std::min(low.z, corners[i].z)};
        high = {std::max(high.x, corners[i].x), std::max(high.y, corners[i].y), std::max(high.z, corners[i].z)};
    }
    // Must be above 0. The eye goes n behind the lowest corner, so that corner has y = n, and the
    // spreads below divide by y.
    const float n = view.nearDistance;
    math3d::SMatrix fromView0;
    math3d::MatrixInverse(fromView0, view0);
    math3d::S3D newEye;
    math3d::TransformCoord(newEye, {(low.x + high.x) * 0.5f, low.y - n, (low.z + high.z) * 0.5f}, fromView0);
    m_lightView = MatrixLookAt(newEye, {newEye.x + light.x, newEye.y + light.y, newEye.z + light.z}, up);
    // With corners from y 2 to 50 and n = 1, the eye stands at 1 and f is 49, the distance to the
    // farthest corner.
    const float f = high.y - low.y + n;

    float spreadX = 0.0f;
    float spreadZ = 0.0f;
    for (math3d::S3D& corner : corners) {
        math3d::S3D world, seen;
        math3d::TransformCoord(world, corner, fromView0);
        math3d::TransformCoord(seen, world, m_lightView);
        // The perspective divides by y, so the largest ratio is what has to be scaled to 1 to keep
        // all eight corners inside.
        spreadX = std::max(spreadX, std::fabs(seen.x / seen.y));
        spreadZ = std::max(spreadZ, std::fabs(seen.z / seen.y));
    }
    // A perspective along the light view's y (the camera's forward) from n
    // to f, then y to [-1, 1] and the light's own axis to [0, 1], the depth
    // the map keeps.
    math3d::SMatrix perspective;
    perspective(0, 0) = 1.0f / spreadX;
    perspective(1, 1) = f / (f - n);
    // Makes w the distance along y. With n = 1 and f = 3, y = 1.5 already comes out at 0.5, so the
    // nearest quarter of the range gets half of the map.
    perspective(1, 3) = 1.0f;
    perspective(2, 2) = 1.0f / spreadZ;
    perspective(3, 1) = -f * n / (f - n);
    math3d::SMatrix warp;
    warp(0, 0) = 1.0f;
    warp(1, 1) = 2.0f;
    warp(2, 2) = 0.5f;
    warp(3, 1) = -1.0f;
    warp(3, 2) = 0.5f;
    warp(3, 3) = 1.0f;
    m_lightProjection = Product(perspective, warp);
    SetShadowMatrix();
}

// Fails while a pass is already open.
bool ShadowMap::Begin()
{
    IRenderTexture* target = m_target.GetTarget();
    if (!target || !m_target.IsCreated() || m_begun)
        return false;
    if (!m_target.Begin())
        return false;
    // Set before the clear, so if the clear or a depth state fails the pass is still open and End
    // is needed to close it.
    m_begun = true;
    return m_engine.ClearWithDepth(0xFFFFFFFF, 1.0f) && m_engine.SetDepthTest(true) && m_engine.SetDepthWrite(true);
}

bool ShadowMap::End()
{
    if (!m_begun || !m_target.GetTarget())
        return false;
    m_target.End();
    m_begun = false;
    return true;
}

// Closes the pass itself, because the target must be finished before it is read. Calling End first
// would make this return false.
bool ShadowMap::Blur()
{
    if (!End())
        return false;
    return m_blur.Run(m_engine, m_target.GetTarget(), m_target.GetWidth(), m_target.GetHeight());
}

// Works on a copy of the draw, so the caller's own keeps its matrices and bones. The view and
// projection are those of the last fit.
bool ShadowMap::DrawCaster(const math3d::SMatrix& world, bool skinned, bool instanced, IMatrixList* bones,
                           IMatrixIndexList* palette, const CDrawParam& draw)
{
    CRenderParam render;
    render.viewMatrix = m_lightView;
    render.projectionMatrix = m_lightProjection;
    CDrawParam caster = draw;
    caster.skinning = skinned;
    // An instanced caster keeps the world matrix that came with the draw, and the argument is
    // ignored.
    if (!instanced)
        caster.SetWorldMatrix(world);
    caster.boneMatrices = bones;
    caster.bonePalette = palette;
    CShaderParam switches;
    switches.SetupShadowCaster(skinned, instanced);

    // Cut-out textures cut their shadows too.
    if (ITexture* texture = caster.texture) {
        if (texture->HasAlpha()) {
            m_engine.SetAlphaTest(1, 192);
            if (!texture->Bind(0, 0, 0, caster.textureAddress[0] != 0))
                return false;
        }
    } else {
        m_engine.SetAlphaTest(0, 0);
    }
    return m_engine.SetupModelShader(&render, &caster, &switches);
}

bool ShadowMap::DrawDebug(int x, int y, int width, int height)
{
    IRenderTexture* target = m_target.GetTarget();
    if (!target || !m_viewport.IsSet())
        return false;
    // A rectangle of 100 x 200 gives a sprite of 100 x 128 that shows 0.78125 of the map across
    // and all of it down. An empty rectangle counts as drawn.
    const int across = std::min(width, kDebugSide);
    const int down = std::min(height, kDebugSide);
    if (across <= 0 || down <= 0)
        return true;
    constexpr float kSide = kDebugSide;
    if (!m_debugSprite.Reshape(float(across), float(down), float(across) / kSide, float(down) / kSide))
        return false;
    m_engine.SetDepthTest(false);
    m_engine.SetDepthWrite(false);
    if (!target->Bind(0, 0, 0, true))
        return false;
    const bool drawn = m_engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF) &&
                       m_debugSprite.DrawOnto(m_engine, *m_viewport.Get(), x, y, across, down);
    // Done even when the draw failed, so that the map is no longer a texture input when the next
    // Begin renders into it.
    target->Unbind(0);
    return drawn;
}

} // namespace sealengine
