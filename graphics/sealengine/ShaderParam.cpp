/*
 * Condenses a draw block, a render block and the quality settings into the switches of one shader
 * variant. Setup first gathers the switches, then clears those that cannot go together, and last
 * picks level 20 or 30. The order of the clearing steps matters, because lighting or texture lost
 * in an early step takes further switches with it in a later one. SetupShadowCaster needs none of
 * this and sets its few switches directly.
 */
#include "graphics/sealengine/ShaderParam.h"

#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"

#include <algorithm>

namespace sealengine {

bool CShaderParam::Setup(IDrawParam& draw, IRenderParam& render, const SShaderQuality& quality, bool highLevel)
{
    *this = CShaderParam();
    shadowMode = render.GetShadowEnabled() && draw.GetReceiveShadow();
    if (draw.GetBump()) {
        // A script's extra value may lie outside the four modes; unclamped
        // it would spill into the neighbouring bits of the variant key.
        bumpMode = std::clamp(quality.bumpLevel, 0, 3);
        // Modes 2 and 3 read a height from the normal texture's alpha.
        ITexture* normal = draw.GetNormalTexture();
        if ((bumpMode == 2 || bumpMode == 3) && (!normal || !normal->HasAlpha()))
            bumpMode = 1;
    }
    fog = render.GetFogMode() > 0;
    lightMap = render.GetLightMapMode() > 0 && draw.GetLightMapTexture() != nullptr;
    depthOnly = draw.GetDepthOnly();
    lighting = render.GetLightingMode() > 0 && draw.GetLighting();
    softFogEdge =
        render.GetSoftFogEdgeMode() > 0 && render.GetSoftFogEdgeDistance() != 0.0f && draw.GetSoftFogEdge();
    const bool overlap1 = draw.GetOverlapTexture1() != nullptr;
    const bool overlap2 = draw.GetOverlapTexture2() != nullptr;
    // 0 is no overlap texture, 1 only the first, 2 both and 3 only the second.
    textureLapping = overlap1 && overlap2 ? 2 : overlap1 ? 1 : overlap2 ? 3 : 0;
    texture = draw.GetHasTexture();
    debug = render.GetDebugMode();
    vertexOperation = draw.GetSkinning();
    envMapping = draw.GetEnvMapping();
    specularMode = render.GetSpecularMode() > 0 && draw.GetSpecularIntensity() > 0.0f;
    skyDome = draw.GetSkyDome();
    zOffset = draw.GetZOffset();
    grayscale = draw.GetIsGrayscale() && draw.GetGrayscale() > 0.0f;
    edge = render.GetEdgePass() && draw.GetEdge();
    drawInstancing = draw.GetInstanceCount() > 0;

    // Combinations that cannot go together, in this order.
    if (skyDome)
        lighting = texture = vertexOperation = envMapping = edge = 0;
    if (softFogEdge)
        bumpMode = 0;
    if (edge)
        lighting = texture = 0;
    // Clearing debug as well keeps a depth-only draw out of both debug branches below.
    if (depthOnly) {
        lighting = texture = 0;
        debug = 0;
    }
    if (debug == 2) {
        bumpMode = 0;
        fog = texture = envMapping = specularMode = softFogEdge = edge = 0;
    } else if (debug == 3 || debug == 4) {
        fog = lightMap = envMapping = specularMode = softFogEdge = edge = 0;
    }
    // Has to follow every step that can clear lighting: an edge draw, for example, loses its fog,
    // specular and bump here.
    if (!lighting) {
        fog = specularMode = 0;
        bumpMode = 0;
    }
    if (!texture) {
        lightMap = envMapping = 0;
        textureLapping = 0;
        bumpMode = 0;
    }

    // On this refusal the switches above are already filled in, but level is still 0.
    if (quality.shaderModel != 2 && quality.shaderModel != 3)
        return false;
    // Bump mode 2 with highLevel gives 30; without highLevel the same draw gets 20 and loses its
    // bump below.
    level = highLevel && (bumpMode > 0 || specularMode || softFogEdge) ? 30 : 20;
    if (level == 20) {
        bumpMode = 0;
        specularMode = softFogEdge = 0;
    }
    return true;
}

bool CShaderParam::SetupShadowCaster(bool skinned, bool instanced)
{
    *this = CShaderParam();
    vertexOperation = skinned;
    drawInstancing = instanced;
    level = 20;
    mode = 1;
    return true;
}

} // namespace sealengine
