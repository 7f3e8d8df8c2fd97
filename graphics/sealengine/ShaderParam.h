/*
 * Keeps the switches of one 3-D draw and answers the IShaderParam getters from them. Both setup
 * methods start by resetting the whole object, so one instance can serve draw after draw with
 * nothing left over. The getters work nothing out, so a setup has to run before their answers
 * describe a draw. Code that writes the public fields directly bypasses the rules by which Setup
 * clears clashing switches.
 */
#pragma once

#include "foundation/graphics/GraphEngine.h"

class IDrawParam;
class IRenderParam;

namespace sealengine {

// The renderer's drawn render level (2 or 3) and its highest bump mode.
struct SShaderQuality {
    // Setup only checks that this is 2 or 3; the choice between level 20 and 30 does not depend on
    // it.
    int shaderModel = 2;
    // Counts only for draws with bump on, and is clamped to 0-3 there, so 5 acts as 3.
    int bumpLevel = 0;
};

// The switches of one 3-D draw, condensed from its draw and render blocks.
class CShaderParam final : public IShaderParam {
public:
    CShaderParam() = default;

    // False when the quality's shader model is neither 2 nor 3.
    bool Setup(IDrawParam& draw, IRenderParam& render, const SShaderQuality& quality, bool highLevel);
    // The shadow-map caster's switches; always true.
    bool SetupShadowCaster(bool skinned, bool instanced);

    int GetLevel() override { return level; }
    int GetKind() override { return mode; }
    // This and the next four tests compare the same field, so at most one is true; after Setup
    // mode is 0 and all five are false.
    bool IsShadowMap() override { return mode == 1; }
    bool IsShadeOff() override { return mode == 2; }
    bool IsDOF() override { return mode == 3; }
    bool IsSSAO() override { return mode == 4; }
    bool IsBicubic() override { return mode == 5; }
    std::uint8_t GetShadowMode() override { return shadowMode; }
    int GetBumpMode() override { return bumpMode; }
    std::uint8_t GetFog() override { return fog; }
    std::uint8_t GetLightMap() override { return lightMap; }
    // Answers from depthOnly; the depth offset has its own getter, GetZOffset.
    std::uint8_t GetZ() override { return depthOnly; }
    std::uint8_t GetLighting() override { return lighting; }
    std::uint8_t GetSoftFogEdge() override { return softFogEdge; }
    int GetTextureLapping() override { return textureLapping; }
    std::uint8_t GetTexture() override { return texture; }
    int GetDebug() override { return debug; }
    std::uint8_t GetVertexOperation() override { return vertexOperation; }
    std::uint8_t GetEnvMapping() override { return envMapping; }
    std::uint8_t GetSpecularMode() override { return specularMode; }
    std::uint8_t GetSkyDome() override { return skyDome; }
    std::uint8_t GetZOffset() override { return zOffset; }
    std::uint8_t GetGrayscale() override { return grayscale; }
    std::uint8_t GetEdge() override { return edge; }
    std::uint8_t GetDrawInstancing() override { return drawInstancing; }
    // The three ShadeOff getters read the blur fields, which both setup methods leave at 0.
    std::uint8_t GetShadeOffG() override { return blurVariantG; }
    std::uint8_t GetShadeOffW() override { return blurVariantW; }
    int GetShadeOffSize() override { return blurTaps; }

    // 0 until a setup succeeds, then 20 or 30.
    int level = 0;
    int mode = 0;
    std::uint8_t shadowMode = 0;
    int bumpMode = 0;
    std::uint8_t fog = 0;
    std::uint8_t lightMap = 0;
    std::uint8_t depthOnly = 0;
    std::uint8_t lighting = 0;
    std::uint8_t softFogEdge = 0;
    int textureLapping = 0;
    std::uint8_t texture = 0;
    int debug = 0;
    std::uint8_t vertexOperation = 0;
    std::uint8_t envMapping = 0;
    std::uint8_t specularMode = 0;
    std::uint8_t skyDome = 0;
    std::uint8_t zOffset = 0;
    std::uint8_t grayscale = 0;
    std::uint8_t edge = 0;
    std::uint8_t drawInstancing = 0;
    std::uint8_t blurVariantG = 0;
    std::uint8_t blurVariantW = 0;
    int blurTaps = 0;
};

} // namespace sealengine
