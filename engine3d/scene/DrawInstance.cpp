/*
 * Hands one draw's setup to the shader, or fails when either pointer is null.
 */
#include "engine3d/scene/DrawInstance.h"

#include "engine3d/scene/Shader.h"

namespace sealengine {

bool SSceneRenderParam::PrepareDraw(IDrawParam& draw) const
{
    return shader && render && shader->Draw(draw, *render, quality);
}

} // namespace sealengine
