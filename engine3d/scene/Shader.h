#pragma once

#include "graphics/sealengine/ShaderParam.h"

class IDrawParam;
class IGraphEngine;
class IRenderParam;

namespace sealengine {

// The renderer's handle on one graph engine's 3-D shading: switches,
// shader set-up and texture binding for each draw. Ending it drops the
// engine's current 3-D shaders.
class CShader {
public:
    explicit CShader(IGraphEngine& engine);
    virtual ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    // Prepares one indexed draw; the caller then draws.
    bool Draw(IDrawParam& draw, IRenderParam& render, const SShaderQuality& quality);
    bool BindTextures(IDrawParam& draw, IRenderParam& render);
    // Drops the engine's current 3-D shaders.
    bool End();

    // The filter level a requested one becomes on an engine with or
    // without anisotropic filtering of the given maximum.
    static int FilterLevel(int requested, bool anisotropy, int maxAnisotropy);

    bool IsHighLevel() const { return m_highLevel; }

private:
    IGraphEngine& m_engine;
    bool m_highLevel;
};

} // namespace sealengine
