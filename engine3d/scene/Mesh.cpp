/*
 * Draws one mesh part for one object, or for a whole group of objects by instancing. For a colour
 * or depth pass, IsDrawable decides whether the mesh belongs in it, PrepareDrawParameters fills
 * the parameters and sets the engine's state, and the part then draws. Shadows take a shorter way
 * with their own test, CastsShadowNow, and little more than a texture. The batch functions take
 * everything but the world matrices from the group's first mesh, so a group must hold only meshes
 * that would draw alike; LessForBatching and EqualForBatching compare the part and the mesh's own
 * colours, grey scale, texture frame and UV offset for that.
 */
#include "engine3d/scene/Mesh.h"

#include "engine3d/core/Material.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/scene/FloatOrder.h"
#include "engine3d/scene/MatrixList.h"
#include "engine3d/scene/MeshPart.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/sealengine/DrawParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace sealengine {
namespace {

constexpr std::size_t kInstanceChunk = 64;
constexpr int kAlphaTestReference = 192;
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdd = 3;

bool IsColourPass(int pass)
{
    return pass == kPassMain || pass == kPassBlended || pass == kPassAdditive;
}

bool IsBlendPass(int pass)
{
    return pass == kPassBlended || pass == kPassAdditive;
}

ITexture* TextureOf(const std::shared_ptr<CSurfaceTexture>& texture)
{
    return texture ? texture->GetTexture().Get() : nullptr;
}

// Neither alpha nor the owner's flags and bones are compared, so meshes that differ in those must
// be kept apart by whoever forms the groups.
int CompareForBatching(const CMesh& a, const CMesh& b)
{
    // Parts are unrelated objects, and only std::less promises a consistent order for such
    // pointers; a plain < does not.
    const std::less<const CMeshPart*> less;
    if (&a.GetPart() != &b.GetPart())
        return less(&a.GetPart(), &b.GetPart()) ? -1 : 1;
    if (int c = CompareFloat4s(a.diffuseColour, b.diffuseColour))
        return c;
    if (int c = CompareFloat4s(a.ambientColour, b.ambientColour))
        return c;
    if (int c = CompareFloats(a.greyScale, b.greyScale))
        return c;
    if (a.textureFrame != b.textureFrame)
        return a.textureFrame < b.textureFrame ? -1 : 1;
    if (int c = CompareFloats(a.uvOffset.x, b.uvOffset.x))
        return c;
    return CompareFloats(a.uvOffset.y, b.uvOffset.y);
}

} // namespace

CMesh::CMesh(const SObjectDrawState& owner, const CPolyMesh& mesh, CMeshPart& part, bool skinned)
    : m_mesh(mesh), m_part(part), m_owner(owner), m_name(mesh.name), m_skinned(skinned)
{
}

bool CMesh::IsOpaque() const
{
    // The comparison is exact: an alpha of 0.99 already moves the mesh out of the opaque passes,
    // and a mesh flagged alpha stays out of them even at 1.
    return !m_mesh.alpha && alpha == 1.0f;
}

bool CMesh::IsAdditive() const
{
    // The mesh numbers its blend modes differently from the engine: 1 means additive here, while
    // SetBlendMode takes 3 for additive and 1 for alpha blending.
    return m_mesh.blendMode == 1;
}

bool CMesh::IsTranslucent()
{
    return !IsOpaque();
}

// Opaque and translucent meshes never share a pass. At alpha 0.5 a mesh that is not additive draws
// in the blended pass, and in the translucent depth pass if its owner asks for that; at alpha 0 it
// draws in none.
bool CMesh::IsDrawnInPass(int pass) const
{
    const bool opaque = IsOpaque();
    const bool visible = alpha > 0.0f;
    switch (pass) {
    case kPassEdge:
        return m_owner.edge && opaque;
    case kPassTranslucentDepth:
        return !opaque && visible && m_owner.translucentPass;
    case kPassBlended:
        return !opaque && visible && !IsAdditive();
    case kPassAdditive:
        return !opaque && visible && IsAdditive();
    case kPassOverlay:
        return false;
    // The main pass, the depth map and any pass not listed above take opaque meshes only.
    default:
        return opaque;
    }
}

bool CMesh::IsDrawable(int pass) const
{
    return m_part.GetTriangleCount() > 0 && !m_mesh.collision && IsDrawnInPass(pass);
}

ITexture* CMesh::FrameTexture(const CMaterial* material) const
{
    return material ? TextureOf(material->GetTexture(textureFrame)) : nullptr;
}

ITexture* CMesh::GetTexture(bool main)
{
    const CMaterial* first = m_part.GetFirstMaterial();
    if (main)
        return FrameTexture(first);
    return first ? TextureOf(first->GetLightMap()) : nullptr;
}

CSphereVolume* CMesh::GetSphereVolume()
{
    // Meshes take no part in sphere culling.
    static CSphereVolume none;
    // One object serves all meshes, so a change made through this pointer would show for every one
    // of them.
    return &none;
}

// Besides filling the parameters this changes the engine's blend, alpha test and depth state, so
// it has to run directly before the part draws, with no other draw between.
void CMesh::PrepareDrawParameters(int pass, CDrawParam& draw, IGraphEngine& engine) const
{
    const CMaterial* first = m_part.GetFirstMaterial();
    const CMaterial* second = m_part.GetSecondMaterial();
    if (pass == kPassDepthMap)
        draw.depthOnly = true;
    // Relies on the numeric order of the pass constants: a pass numbered above the additive one
    // draws without a texture.
    draw.texture = pass > kPassAdditive ? nullptr : FrameTexture(first);
    const bool bump = first && first->HasExtraTexture();
    if (IsColourPass(pass)) {
        draw.overlapTexture1 = FrameTexture(second);
        draw.normalTexture = bump ? TextureOf(first->GetNormalMap()) : nullptr;
        draw.overlapTexture2 = second ? TextureOf(second->GetNormalMap()) : nullptr;
        draw.lightMapTexture = first ? TextureOf(first->GetLightMap()) : nullptr;
        std::copy_n(&diffuseColour.x, 4, draw.diffuseColor);
        std::copy_n(&ambientColour.x, 4, draw.ambientColor);
    } else {
        // Outside the colour passes the mesh's own colours are replaced by neutral ones, so that a
        // tint does not reach those targets.
        const float white[] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::copy_n(white, 4, draw.diffuseColor);
        std::fill_n(draw.ambientColor, 4, 0.0f);
    }
    std::fill_n(draw.textureAddress, 7, std::uint8_t(0));
    // Only the blend passes replace this with the mesh's alpha; the translucent depth pass
    // therefore draws a half-transparent mesh with 1.
    draw.alpha = 1.0f;
    draw.grayscale = greyScale;
    draw.skyDome = m_mesh.skyDome;
    if (IsBlendPass(pass)) {
        engine.SetBlendMode(IsAdditive() ? kBlendAdd : kBlendAlpha);
        draw.alpha = alpha;
    } else if (m_mesh.sprite && pass != kPassDepthMap) {
        // This setting outlasts the call; Draw and DrawBatch switch it off again after the part
        // has drawn.
        engine.SetAlphaTest(1, kAlphaTestReference);
    } else {
        engine.SetBlendMode(kBlendNone);
    }
    engine.SetDepthTest(true);
    // Blended surfaces test depth but do not write it, otherwise one drawn early would hide
    // another behind it that comes later.
    engine.SetDepthWrite(m_mesh.zWrite && !IsBlendPass(pass));
    draw.worldMatrix = m_owner.worldMatrix;
    // A skinned mesh whose owner has no bone list, or an empty one, is drawn rigid by the world
    // matrix alone.
    if (m_skinned && m_owner.boneMatrices && m_owner.boneMatrices->GetCount() > 0) {
        draw.skinning = true;
        draw.boneMatrices = m_owner.boneMatrices;
    }
    draw.bump = bump;
    draw.parallaxScale = m_mesh.parallaxScale;
    draw.reliefScale = m_mesh.reliefScale;
    draw.envMapping = m_mesh.environmentMapping;
    draw.uvOffset[0] = uvOffset.x;
    draw.uvOffset[1] = uvOffset.y;
    draw.textureParams[0] = first ? first->GetColourParameter1() : 1.0f;
    draw.textureParams[1] = first ? first->GetColourParameter2() : 1.0f;
    // The second material's parameters count only when the mesh also has the third UV set;
    // otherwise both stay at the neutral 1.
    const bool paired = m_mesh.hasUVSet3 && second;
    draw.textureParams[2] = paired ? second->GetColourParameter1() : 1.0f;
    draw.textureParams[3] = paired ? second->GetColourParameter2() : 1.0f;
    std::copy_n(&m_mesh.specularColour.x, 4, draw.specularColor);
    draw.specularIntensity = m_mesh.specularStrength;
    draw.lighting = m_mesh.lighting && pass != kPassTranslucentDepth && pass != kPassDepthMap;
    draw.receiveShadow = m_owner.receivesShadow && m_mesh.shadowDraw;
    draw.shadowStrength = m_mesh.shadowDrawValue;
    draw.edge = m_owner.edge && m_mesh.zWrite;
}

bool CMesh::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    // A mesh that does not belong in the pass counts as success, so false is left to mean that
    // drawing failed.
    if (!IsDrawable(pass))
        return true;
    CDrawParam draw;
    PrepareDrawParameters(pass, draw, engine);
    const bool drawn = m_part.Draw(draw, render);
    // Without this the cut-out test would stay on for whatever is drawn next.
    if (drawn && m_mesh.sprite && pass != kPassDepthMap)
        engine.SetAlphaTest(0, 0);
    return drawn;
}

bool CMesh::CastsShadowNow() const
{
    // A shadow does not fade with its mesh: at alpha 0.99 the mesh casts none at all.
    return m_part.GetTriangleCount() > 0 && m_mesh.makeShadow && !m_mesh.alpha && alpha == 1.0f &&
           m_owner.castsShadow;
}

bool CMesh::DrawShadow(ShadowMap& map, IGraphEngine* /*engine*/)
{
    if (!CastsShadowNow())
        return true;
    CDrawParam draw;
    // Cut-out casters cut their shadows with it.
    draw.texture = FrameTexture(m_part.GetFirstMaterial());
    return m_part.DrawShadow(map, m_owner.worldMatrix, m_owner.boneMatrices, draw);
}

template <class DrawChunk>
bool CMesh::ForEachChunk(const std::vector<CMesh*>& group, CDrawParam& draw, DrawChunk drawChunk)
{
    // Large groups are split: 150 meshes go out as 64, 64 and 22. The same parameters serve each
    // chunk, so the matrices are cleared first, or earlier objects would be drawn again. The first
    // chunk that fails ends the loop.
    for (std::size_t start = 0; start < group.size(); start += kInstanceChunk) {
        const std::size_t end = std::min(group.size(), start + kInstanceChunk);
        draw.instanceMatrices.clear();
        for (std::size_t i = start; i < end; ++i)
            draw.instanceMatrices.push_back(group[i]->m_owner.worldMatrix);
        if (!drawChunk(draw))
            return false;
    }
    return true;
}

bool CMesh::DrawBatch(const std::vector<CMesh*>& group, int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    // Only the first mesh is asked, and its answer holds for the whole group.
    if (group.empty() || !group.front()->IsDrawable(pass))
        return true;
    const CMesh& first = *group.front();
    CDrawParam draw;
    first.PrepareDrawParameters(pass, draw, engine);
    // PrepareDrawParameters has put the first object's matrix here; each instance brings its own,
    // so this one must be neutral.
    math3d::MatrixIdentity(draw.worldMatrix);
    if (!ForEachChunk(group, draw, [&](CDrawParam& chunk) { return first.m_part.DrawInstanced(chunk, render); }))
        return false;
    if (first.m_mesh.sprite && pass != kPassDepthMap)
        engine.SetAlphaTest(0, 0);
    return true;
}

bool CMesh::DrawShadowBatch(const std::vector<CMesh*>& group, ShadowMap& map)
{
    if (group.empty() || !group.front()->CastsShadowNow())
        return true;
    const CMesh& first = *group.front();
    CDrawParam draw;
    draw.texture = first.FrameTexture(first.m_part.GetFirstMaterial());
    return ForEachChunk(group, draw, [&](CDrawParam& chunk) {
        // The whole group is cast with the first object's bones, so its members have to share one
        // pose.
        return first.m_part.DrawShadowInstanced(map, first.m_owner.boneMatrices, chunk);
    });
}

bool CMesh::LessForBatching(const CMesh& a, const CMesh& b)
{
    return CompareForBatching(a, b) < 0;
}

// The shortcut below lists the same fields as CompareForBatching. A field added there must be
// added here too, or meshes differing only in it would be called equal and drawn with the first
// one's value.
bool CMesh::EqualForBatching(const CMesh& a, const CMesh& b)
{
    if (&a.m_part != &b.m_part)
        return false;
    // Objects of one model mostly hold bit-equal values; only others (a
    // NaN, a zero of the other sign) need the compare.
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    if (same(a.diffuseColour, b.diffuseColour) && same(a.ambientColour, b.ambientColour) &&
        same(a.greyScale, b.greyScale) && a.textureFrame == b.textureFrame && same(a.uvOffset, b.uvOffset))
        return true;
    return CompareForBatching(a, b) == 0;
}

} // namespace sealengine
