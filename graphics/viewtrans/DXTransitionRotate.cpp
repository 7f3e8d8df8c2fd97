#include "graphics/viewtrans/DXTransitionRotate.h"

namespace viewtrans {

namespace {
constexpr float kNear = 10.0f;
constexpr float kFar = 100.0f;
} // namespace

bool CDXTransitionRotate::Init(IGraphEngine* engine, int width, int height)
{
    ReleaseResources();
    SetSize(width, height);
    SetPerspective(kNear, kFar);
    return m_second.CreateModel(engine, 4);
}

bool CDXTransitionRotate::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress)
{
    if (!engine || m_width <= 0 || m_height <= 0)
        return false;
    const float q = m_reversed ? 1.0f - progress : progress;
    const float angle = q < 0.5f ? q * 180.0f : (1.0f - q) * -180.0f;
    math3d::SMatrix rotation;
    if (m_aboutX)
        math3d::MatrixRotationX(rotation, angle);
    else
        math3d::MatrixRotationY(rotation, angle);
    // The card's middle lies half-way between the planes; its corners are
    // the view's corners at that depth.
    const float middle = (m_near + m_far) / 2.0f;
    math3d::S3D depth;
    math3d::TransformCoord(depth, {0.0f, 0.0f, middle}, m_projection);
    const float corners[4][2] = {{0, 0}, {float(m_width), 0}, {0, float(m_height)}, {float(m_width), float(m_height)}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto* vertices = m_second.Get() ? static_cast<SModelVertex*>(m_second.Get()->Map()) : nullptr;
    if (!vertices)
        return false;
    for (int i = 0; i < 4; ++i) {
        const float a = 2.0f * corners[i][0] / float(m_width) - 1.0f;
        const float b = 1.0f - 2.0f * corners[i][1] / float(m_height);
        const math3d::S3D flat = Unproject(a, b, depth.z);
        math3d::S3D turned;
        math3d::TransformCoord(turned, {flat.x, flat.y, 0.0f}, rotation);
        turned.z += middle;
        m_corners[i] = turned;
        vertices = WriteModelVertex(vertices, turned, uv[i][0], uv[i][1]);
    }
    if (!m_second.Unmap())
        return false;
    if (!engine->ClearWithDepth(0x00000000, 1.0f))
        return false;
    // The undelayed progress decides which picture the card carries.
    return DrawModelPicture(engine, progress < 0.5f ? second : first, EDepth::Off);
}

} // namespace viewtrans
