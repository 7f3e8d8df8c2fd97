/*
 * Finds the model shader keys by brute force. It fills draw and render blocks with every
 * combination of the inputs listed here, runs the engine's own switch set-up on each and turns the
 * resulting switches into keys. Shadow casters have a set-up of their own and are done first. One
 * switch object serves all runs, and the sets drop the many duplicates.
 */
#include "tools/slk/ModelShaderKeys.h"

#include "graphics/graphengined3d11/ShaderVariant.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"
#include "tools/slk/KeyTexture.h"

namespace slkpack {

namespace {

// The debug field is three bits wide; scripts are expected to keep to the
// views 0 to 4, the rest draw as 0.
constexpr int kDebugModes = 8;

// One switch state gives one vertex key and two pixel keys, since the alpha test is passed beside
// the switches and not held in them.
void AddKeys(sealengine::CShaderParam& switches, SModelShaderKeys& keys)
{
    keys.vertex.insert(graphengined3d11::MakeVertexShaderKey(switches, false));
    for (const bool alphaTest : {false, true})
        keys.pixel.insert(graphengined3d11::MakePixelShaderKey(switches, alphaTest));
}

} // namespace

SModelShaderKeys EnumerateModelShaderKeys()
{
    SModelShaderKeys keys;
    CKeyTexture plain(false);
    CKeyTexture withAlpha(true);
    sealengine::CShaderParam switches;
    for (const bool skinned : {false, true})
        for (const bool instanced : {false, true}) {
            switches.SetupShadowCaster(skinned, instanced);
            AddKeys(switches, keys);
        }

    // Each bit of flags is one draw or render input; where a switch needs a
    // draw and a render input both, the other one stays on.
    enum : unsigned {
        // Sixteen bits give 65536 flag values; with 4 bump levels, 4 overlaps and 8 debug modes
        // the set-up runs 8388608 times, so each further bit doubles the work.
        kShadow = 1u << 0, kFog = 1u << 1, kLightMap = 1u << 2, kDepthOnly = 1u << 3, kLighting = 1u << 4,
        kSoftFogEdge = 1u << 5, kTexture = 1u << 6, kSkinning = 1u << 7, kEnvMapping = 1u << 8,
        kSpecular = 1u << 9, kSkyDome = 1u << 10, kZOffset = 1u << 11, kGrayscale = 1u << 12, kEdge = 1u << 13,
        kInstancing = 1u << 14, kHighLevel = 1u << 15, kFlagCount = 16,
    };
    sealengine::CRenderParam render;
    render.shadowEnabled = true;
    // These render inputs stay on for the whole run, so the draw's own flag alone decides whether
    // the light map, specular and soft fog edge switches change.
    render.lightMapMode = 1;
    render.specularMode = 1;
    render.softFogEdgeMode = 1;
    render.softFogEdgeDistance = 1.0f;
    for (unsigned flags = 0; flags < (1u << kFlagCount); ++flags) {
        // A fresh draw for each value empties instanceMatrices again. The render block is shared,
        // so whatever varies in it has to be assigned on every pass.
        sealengine::CDrawParam draw;
        draw.receiveShadow = true;
        render.fogMode = (flags & kFog) != 0;
        draw.lightMapTexture = (flags & kLightMap) ? &plain : nullptr;
        draw.depthOnly = (flags & kDepthOnly) != 0;
        draw.lighting = (flags & kLighting) != 0;
        draw.softFogEdge = (flags & kSoftFogEdge) != 0;
        draw.texture = (flags & kTexture) ? &plain : nullptr;
        draw.skinning = (flags & kSkinning) != 0;
        draw.envMapping = (flags & kEnvMapping) != 0;
        draw.specularIntensity = (flags & kSpecular) ? 1.0f : 0.0f;
        draw.skyDome = (flags & kSkyDome) != 0;
        draw.zOffset = (flags & kZOffset) != 0;
        draw.grayscale = (flags & kGrayscale) ? 0.5f : 0.0f;
        render.edgePass = true;
        draw.edge = (flags & kEdge) != 0;
        if (flags & kInstancing)
            draw.instanceMatrices.resize(1);
        render.shadowEnabled = (flags & kShadow) != 0;
        const bool highLevel = (flags & kHighLevel) != 0;
        for (int bumpLevel = 0; bumpLevel < 4; ++bumpLevel) {
            draw.bump = bumpLevel > 0;
            draw.normalTexture = bumpLevel > 0 ? &withAlpha : nullptr;
            for (int lapping = 0; lapping < 4; ++lapping) {
                // Lapping 0 sets neither overlap texture, 1 the first, 2 both and 3 the second
                // alone.
                draw.overlapTexture1 = (lapping == 1 || lapping == 2) ? &plain : nullptr;
                draw.overlapTexture2 = (lapping == 2 || lapping == 3) ? &plain : nullptr;
                for (int debug = 0; debug < kDebugModes; ++debug) {
                    render.debugMode = debug;
                    // Shader models 2 and 3 give the same switches.
                    if (switches.Setup(draw, render, {2, bumpLevel}, highLevel))
                        AddKeys(switches, keys);
                }
            }
        }
    }
    return keys;
}

} // namespace slkpack
