#pragma once

#include "graphics/sealengine/ShaderParam.h"

class IDrawParam;
class IGraphEngine;
class IRenderParam;
class ITexture;

namespace sealengine {

class CShader;
class CSphereVolume;
class ShadowMap;

// The frame's render parameters with what the renderer draws them through:
// its shader handle and the quality it asks of every draw.
struct SSceneRenderParam {
    IRenderParam* render = nullptr;
    CShader* shader = nullptr;
    SShaderQuality quality;

    // Sets the graph engine up for one draw of the caller, who then issues
    // the draw call; false without a shader.
    bool PrepareDraw(IDrawParam& draw) const;
};

// Passes of the layer renderer, in the numbers the instances are asked
// with.
enum EDrawPass {
    kPassMain = 0,
    kPassEdge = 1,
    kPassTranslucentDepth = 2,
    kPassDepthMap = 3,
    kPassBlended = 4,
    kPassAdditive = 5,
    kPassOverlay = 6,
};

// Whatever a 3-D layer draws: asked pass by pass to draw itself or its
// shadow, and asked where it is and how it sorts.
class CDrawInstance {
public:
    CDrawInstance() = default;
    CDrawInstance(const CDrawInstance&) = delete;
    CDrawInstance& operator=(const CDrawInstance&) = delete;

    // True also when the instance has nothing to draw in the pass.
    virtual bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) = 0;
    // Draws the shadow casters into the map; true also without any.
    virtual bool DrawShadow(ShadowMap& /*map*/, IGraphEngine* /*engine*/) { return true; }
    // Blended instances take part in the back-to-front order.
    virtual bool IsTranslucent() { return true; }
    // Larger keys are drawn first.
    virtual float GetSortDepth() = 0;
    // The main texture with true, the light map with false; opaque
    // instances are grouped by it.
    virtual ITexture* GetTexture(bool /*main*/) { return nullptr; }
    virtual bool IsShadowCaster() { return false; }
    virtual CSphereVolume* GetSphereVolume() = 0;
    virtual ~CDrawInstance() = default;
};

} // namespace sealengine
