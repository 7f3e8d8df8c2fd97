/*
 * Turns coloured lines into vertex pairs in the mesh vertex format, so that they go through the
 * same draw parameters as the scene's meshes. SetLines fills the buffer and takes on the depth
 * flags; Draw later uses those flags both as engine state and to choose the one pass it answers
 * to. SetNormalLines has NormalLines pose the corners on the CPU first, because the buffer holds
 * finished points without bone weights, and then goes through SetLines. The line count decides
 * both whether storage is created again and whether there is anything to draw.
 */
#include "engine3d/scene/LineListView.h"

#include "engine3d/core/PolyData.h"
#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/sealengine/DrawParam.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace sealengine {

namespace {

constexpr float kNormalLength = 0.05f;
constexpr std::uint32_t kNormalStartColour = 0xFFFF0000u;
constexpr std::uint32_t kNormalEndColour = 0xFF00FF00u;

SMeshVertex LineVertex(const math3d::S3D& point, std::uint32_t colour)
{
    SMeshVertex vertex{};
    vertex.position[0] = point.x;
    vertex.position[1] = point.y;
    vertex.position[2] = point.z;
    vertex.colour = colour;
    vertex.blendColour = 0xFFFFFFFFu;
    return vertex;
}

// The direction times the matrix's 3 x 3 part.
math3d::S3D TurnNormal(const math3d::S3D& n, const float* m)
{
    // Elements 12 to 14, the translation, are left out: a direction turns with the bone but does
    // not move with it.
    return {n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
            n.x * m[2] + n.y * m[6] + n.z * m[10]};
}

// The corner and its normal as the vertex's bones pose them; a bone
// outside the list stands still.
void Pose(const SPolyVertex& vertex, const math3d::S3D& normal, IMatrixList* bones, math3d::S3D& point,
          math3d::S3D& direction)
{
    static const math3d::SMatrix still = [] {
        math3d::SMatrix identity;
        math3d::MatrixIdentity(identity);
        return identity;
    }();
    const int available = bones ? bones->GetCount() : 0;
    // The clamp keeps the loops within kMaxWeights entries, whatever count the vertex carries.
    const std::size_t count = std::min<std::size_t>(vertex.weightCount, SPolyVertex::kMaxWeights);
    const auto matrixOf = [&](std::size_t i) {
        const int bone = vertex.boneIndices[i];
        const float* matrix = bone >= 0 && bone < available ? bones->GetMatrix(bone) : nullptr;
        return matrix ? matrix : still.m;
    };
    const auto transformed = [&](const float* m) {
        math3d::SMatrix matrix;
        std::memcpy(matrix.m, m, sizeof matrix.m);
        math3d::S3D out;
        math3d::TransformCoord(out, vertex.position, matrix);
        return out;
    };
    // With one bone the weight is not read, so a lone weight of 0.5 cannot pull the corner halfway
    // to the origin as the blend below would.
    if (count == 1) {
        point = transformed(matrixOf(0));
        math3d::Normalize(direction, TurnNormal(normal, matrixOf(0)));
        return;
    }
    point = {};
    math3d::S3D sum;
    // The weights are used as they are, not rescaled to a sum of 1. Weights 0.75 and 0.25 with
    // posed x of 2 and 4 give 1.5 + 1 = 2.5.
    for (std::size_t i = 0; i < count; ++i) {
        const math3d::S3D p = transformed(matrixOf(i));
        const float w = vertex.weights[i];
        point = {point.x + w * p.x, point.y + w * p.y, point.z + w * p.z};
        // Each bone's normal is brought to unit length before weighting, so that a scaling bone
        // gets no more say than its weight; the sum is normalised again after the loop.
        math3d::S3D n;
        math3d::Normalize(n, TurnNormal(normal, matrixOf(i)));
        sum = {sum.x + w * n.x, sum.y + w * n.y, sum.z + w * n.z};
    }
    math3d::Normalize(direction, sum);
}

} // namespace

CLineListView::~CLineListView()
{
    m_buffer.Release();
}

std::uint32_t CLineListView::Modulate(std::uint32_t point, std::uint32_t view)
{
    std::uint32_t result = 0;
    // Each byte is multiplied and divided on its own: 0x80 by 0x80 is 16384 / 255 = 64, rounded
    // down. A view byte of 255 leaves the point's byte as it was, and no product exceeds 255, so
    // nothing spills into the next channel.
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((point >> shift & 0xFFu) * (view >> shift & 0xFFu) / 255u) << shift;
    return result;
}

bool CLineListView::SetLines(const std::vector<SDebugLine>& lines, const math3d::SFloat4& colour, bool depthTest,
                             bool depthWrite, IGraphEngine& engine)
{
    if (lines.empty()) {
        m_lineCount = 0;
        return true;
    }
    // Two vertices a line, counted in an int by the buffer.
    if (lines.size() > static_cast<std::size_t>(INT_MAX / 2))
        return false;
    const int count = static_cast<int>(lines.size());
    // The storage fits the count exactly, 6 vertices for 3 lines, so a changed count needs Create
    // while an equal one is overwritten in place. An empty list has set the count to 0, which
    // makes the next filled list create storage again.
    if (count != m_lineCount) {
        if (!m_buffer.IsSet()) {
            IVertexBuffer* made = engine.CreateVertexBuffer();
            if (!made)
                return false;
            m_buffer.Reset(made);
        }
        if (!m_buffer.Get()->Create(2 * count, kMeshVertexElements, kMeshVertexElementCount, true))
            return false;
        m_lineCount = count;
    }
    IVertexBuffer* buffer = m_buffer.Get();
    const std::uint32_t view = math3d::FloatColorToARGB(colour);
    auto* vertices = static_cast<SMeshVertex*>(buffer->Map());
    if (!vertices)
        return false;
    for (const SDebugLine& line : lines) {
        *vertices++ = LineVertex(line.start, Modulate(line.startColour, view));
        *vertices++ = LineVertex(line.end, Modulate(line.endColour, view));
    }
    if (!buffer->Unmap())
        return false;
    // Taken on only once the vertices are written, so a failed call leaves the pass and depth
    // state as they were.
    m_depthTest = depthTest;
    m_depthWrite = depthWrite;
    return true;
}

std::vector<SDebugLine> CLineListView::NormalLines(const std::vector<SPolyNormal>& normals,
                                                  const std::vector<SPolyVertex>& vertices, IMatrixList* bones)
{
    std::vector<SDebugLine> lines;
    lines.reserve(normals.size());
    for (const SPolyNormal& normal : normals) {
        if (normal.vertexIndex < 0 || static_cast<std::size_t>(normal.vertexIndex) >= vertices.size())
            continue;
        math3d::S3D point, direction;
        Pose(vertices[static_cast<std::size_t>(normal.vertexIndex)], normal.normal, bones, point, direction);
        const math3d::S3D tip{point.x + kNormalLength * direction.x, point.y + kNormalLength * direction.y,
                              point.z + kNormalLength * direction.z};
        lines.push_back({point, kNormalStartColour, tip, kNormalEndColour});
    }
    return lines;
}

bool CLineListView::SetNormalLines(const math3d::SMatrix& world, IMatrixList* bones, const CPolyData& model,
                                   IGraphEngine& engine)
{
    if (model.GetNormals().empty()) {
        // Unlike an empty list in SetLines, this gives the buffer up. The count must drop to 0
        // with it, or a later list of the old length would skip making a new one.
        m_buffer.Release();
        m_lineCount = 0;
        return true;
    }
    // The lines are posed in the model's space; this matrix places them in the world when they are
    // drawn. The white view colour lets the red and green through Modulate unchanged.
    m_world = world;
    return SetLines(NormalLines(model.GetNormals(), model.GetVertices(), bones), {1.0f, 1.0f, 1.0f, 1.0f}, true, true,
                    engine);
}

bool CLineListView::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    const bool withScene = m_depthTest || m_depthWrite;
    if (!((pass == kPassMain && withScene) || (pass == kPassOverlay && !withScene)) || m_lineCount <= 0)
        return true;
    IVertexBuffer* buffer = m_buffer.Get();
    // The count is set as soon as storage exists, before any point is written, so it does not by
    // itself prove that there is something to draw.
    if (!buffer || !buffer->IsCreated() || !buffer->IsFilled())
        return true;
    CDrawParam draw;
    draw.SetWorldMatrix(m_world);
    // LineVertex supplies only a position and colours, nothing to light a line by.
    draw.lighting = false;
    engine.SetDepthTest(m_depthTest);
    engine.SetDepthWrite(m_depthWrite);
    engine.SetBlendMode(0);
    return buffer->Bind() && render.PrepareDraw(draw) && buffer->DrawLines();
}

float CLineListView::GetSortDepth()
{
    return std::numeric_limits<float>::max();
}

CSphereVolume* CLineListView::GetSphereVolume()
{
    return NoSphereVolume();
}

} // namespace sealengine
