#include "graphics/viewtrans/DXTransitionModel.h"

#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"

#include <cmath>
#include <cstring>

namespace viewtrans {

SModelVertex* WriteModelVertex(SModelVertex* out, const math3d::S3D& position, float u, float v)
{
    std::memset(out, 0, sizeof(*out));
    out->position[0] = position.x;
    out->position[1] = position.y;
    out->position[2] = position.z;
    out->colours[0] = out->colours[1] = 0xFFFFFFFF;
    out->uv[0] = u;
    out->uv[1] = v;
    return out + 1;
}

void CDXTransitionModel::SetPerspective(float nearPlane, float farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
    const float k = 1.0f / std::tan(22.5f * math3d::kDegreesToRadians);
    const float q = farPlane / (farPlane - nearPlane);
    m_projection = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, k, 0.0f, 0.0f, 0.0f, 0.0f, q, 1.0f, 0.0f, 0.0f, -q * nearPlane,
                     0.0f}};
}

math3d::S3D CDXTransitionModel::Unproject(float x, float y, float depth) const
{
    math3d::SMatrix inverse;
    math3d::MatrixInverse(inverse, m_projection);
    math3d::S3D out;
    math3d::TransformCoord(out, {x, y, depth}, inverse);
    return out;
}

bool CDXTransitionModel::DrawModelPicture(IGraphEngine* engine, ITexture* picture, EDepth depth)
{
    if (!engine || !picture)
        return false;
    sealengine::CDrawParam draw;
    // The picture is the texture and nothing lights it: the default block
    // would ask for a lit, untextured variant and show no picture.
    draw.texture = picture;
    draw.lighting = false;
    sealengine::CRenderParam render;
    render.projectionMatrix = m_projection;
    render.nearClip = m_near;
    render.farClip = m_far;
    render.viewportWidth = m_width;
    render.viewportHeight = m_height;
    render.textureFilter = 1;
    render.debugMode = 0;
    sealengine::CShaderParam switches;
    if (!switches.Setup(draw, render, {2, 0}, false))
        return false;
    if (!engine->SetupModelShader(&render, &draw, &switches) || !picture->Bind(0, 1, 0, true))
        return false;
    bool drawn = false;
    if (depth == EDepth::Off) {
        drawn = engine->SetDepthTest(false) && engine->SetDepthWrite(false) && m_second.Bind() &&
                m_second.DrawStrip();
    } else {
        drawn = engine->SetDepthTest(true) && engine->SetDepthWrite(true) && engine->SetCullMode(0) &&
                m_second.Bind() && m_second.DrawTriangles();
        drawn = engine->SetCullMode(2) && drawn;
    }
    return engine->EndEffectPass() && drawn;
}

} // namespace viewtrans
