#include "graphics/viewtrans/DXTransitionPolyExplosion.h"

#include <random>

namespace viewtrans {

namespace {
constexpr float kNear = 1.0f;
constexpr float kFar = 1000.0f;
constexpr int kCutDepth = 3;

} // namespace

int CDXTransitionPolyExplosion::Next()
{
    // The linear congruential generator of the common C libraries.
    m_state = m_state * 214013u + 2531011u;
    return int((m_state >> 16) & 0x7FFF);
}

bool CDXTransitionPolyExplosion::ReleaseResources()
{
    m_shards.clear();
    return CDXTransitionModel::ReleaseResources();
}

void CDXTransitionPolyExplosion::Cut(const SPoint& a, const SPoint& b, const SPoint& c, int depth)
{
    if (depth == 0) {
        SShard shard;
        const float cx = (a.x + b.x + c.x) / 3.0f;
        const float cy = (a.y + b.y + c.y) / 3.0f;
        shard.centre[0] = cx;
        shard.centre[1] = cy;
        const SPoint* points[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            shard.corners[i].offset = {points[i]->x - cx, points[i]->y - cy, 0.0f};
            shard.corners[i].position = {points[i]->x, points[i]->y, m_startDepth};
            shard.corners[i].u = points[i]->u;
            shard.corners[i].v = points[i]->v;
        }
        shard.spinY = (180 - Next() % 360) * 4;
        shard.spinX = (180 - Next() % 360) * 4;
        shard.depthSpeed = -(Next() % 2000) - 1000;
        m_shards.push_back(shard);
        return;
    }
    const auto fraction = [this] { return float((Next() & 127) - 64) * 0.003921569f + 0.5f; };
    const float r1 = fraction();
    const float r2 = fraction();
    const float r3 = fraction();
    const auto between = [](const SPoint& p, const SPoint& q, float r) {
        return SPoint{p.x + (q.x - p.x) * r, p.y + (q.y - p.y) * r, p.u + (q.u - p.u) * r, p.v + (q.v - p.v) * r};
    };
    const SPoint d = between(a, b, r1);
    const SPoint e = between(b, c, r2);
    const SPoint f = between(c, a, r3);
    Cut(a, d, f, depth - 1);
    Cut(d, b, e, depth - 1);
    Cut(e, c, f, depth - 1);
    Cut(d, e, f, depth - 1);
}

bool CDXTransitionPolyExplosion::Init(IGraphEngine* engine, int width, int height)
{
    ReleaseResources();
    SetSize(width, height);
    SetPerspective(kNear, kFar);
    m_state = m_fixedSeed ? *m_fixedSeed : std::random_device()();
    const math3d::S3D corner = Unproject(-1.0f, 1.0f, 0.999f);
    m_startDepth = corner.z;
    const float x = corner.x;
    const float y = corner.y;
    Cut({x, y, 0, 0}, {-x, y, 1, 0}, {x, -y, 0, 1}, kCutDepth);
    Cut({-x, y, 1, 0}, {-x, -y, 1, 1}, {x, -y, 0, 1}, kCutDepth);
    if (!m_first.Create(engine, 4) || !m_second.CreateModel(engine, 3 * int(m_shards.size())))
        return false;
    SFlatVertex* flat = m_first.Map();
    if (!flat)
        return false;
    WriteRectStrip(flat, 0, 0, float(width), float(height), kOpaque);
    return m_first.Unmap();
}

bool CDXTransitionPolyExplosion::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                      float progress)
{
    auto* vertices = m_second.Get() ? static_cast<SModelVertex*>(m_second.Get()->Map()) : nullptr;
    if (!vertices)
        return false;
    const float c = progress * progress;
    for (SShard& shard : m_shards) {
        math3d::SMatrix spinY;
        math3d::SMatrix spinX;
        math3d::SMatrix move;
        math3d::MatrixRotationY(spinY, c * float(shard.spinY));
        math3d::MatrixRotationX(spinX, c * float(shard.spinX));
        math3d::MatrixTranslation(move, {shard.centre[0], shard.centre[1], m_startDepth + c * float(shard.depthSpeed)});
        math3d::SMatrix m;
        math3d::MatrixMultiply(m, spinY, spinX);
        math3d::MatrixMultiply(m, m, move);
        for (SCorner& corner : shard.corners) {
            math3d::TransformCoord(corner.position, corner.offset, m);
            vertices = WriteModelVertex(vertices, corner.position, corner.u, corner.v);
        }
    }
    if (!m_second.Unmap())
        return false;
    return DrawFirstStrip(engine, first) && DrawModelPicture(engine, second, EDepth::On);
}

} // namespace viewtrans
