/*
 * Builds the debug shapes as start-and-end segments of one colour each. The cone and the axis
 * arrow pass local offsets through Offset, which transforms them and adds the position, and the
 * axis arrow reuses the cone as its head. The direction arrow works from its two vectors alone,
 * while the bone has fixed coordinates and comes back as a new list. The others append, so lines
 * already in the list stay.
 */
#include "engine3d/scene/DebugLineShapes.h"

#include <cmath>

namespace sealengine {

namespace {

// A full turn over the ring's points, 2 pi / 20 = 0.314159; a change to kConePoints needs a
// matching step, or the ring closes unevenly.
constexpr float kConeStep = 0.31415927f;
constexpr int kConePoints = 20;

math3d::S3D Add(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

math3d::S3D Scaled(const math3d::S3D& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

math3d::S3D Offset(const math3d::S3D& position, const math3d::S3D& offset, const math3d::SMatrix& matrix)
{
    math3d::S3D moved;
    math3d::TransformCoord(moved, offset, matrix);
    return Add(position, moved);
}

void AddLine(std::vector<SDebugLine>& lines, const math3d::S3D& start, const math3d::S3D& end, std::uint32_t colour)
{
    lines.push_back({start, colour, end, colour});
}

} // namespace

void AddConeLines(std::vector<SDebugLine>& lines, const math3d::S3D& centre, float radius, float height,
                  std::uint32_t colour, const math3d::SMatrix& matrix)
{
    math3d::S3D ring[kConePoints];
    for (int k = 0; k < kConePoints; ++k) {
        const float angle = static_cast<float>(k) * kConeStep;
        ring[k] = Offset(centre, {radius * std::cos(angle), 0.0f, radius * std::sin(angle)}, matrix);
    }
    const math3d::S3D apex = Offset(centre, {0.0f, height, 0.0f}, matrix);
    // The modulo closes the ring: point 19 joins (19 + 1) % 20 = 0.
    for (int k = 0; k < kConePoints; ++k)
        AddLine(lines, ring[k], ring[(k + 1) % kConePoints], colour);
    for (const math3d::S3D& point : ring)
        AddLine(lines, apex, point, colour);
}

void AddAxisArrowLines(std::vector<SDebugLine>& lines, const math3d::S3D& position, const math3d::SMatrix& matrix)
{
    const std::uint32_t magenta = math3d::FloatColorToARGB({1.0f, 0.0f, 1.0f, 1.0f});
    const math3d::S3D tip = Offset(position, {0.0f, 0.75f, 0.0f}, matrix);
    AddConeLines(lines, tip, 0.125f, 0.25f, magenta, matrix);
    AddLine(lines, position, tip, magenta);
}

void AddDirectionArrowLines(std::vector<SDebugLine>& lines, const math3d::S3D& position, const math3d::S3D& direction,
                            const math3d::S3D& up)
{
    const std::uint32_t red = math3d::FloatColorToARGB({1.0f, 0.0f, 0.0f, 1.0f});
    // The direction is used at its own length, so 0.4 is the shaft's length only for a unit
    // vector.
    const math3d::S3D tip = Add(position, Scaled(direction, 0.4f));
    math3d::S3D side;
    // Direction cross up, normalised so that the barbs spread by 0.05 whatever the inputs'
    // lengths. Direction (0, 0, 1) with up (0, 1, 0) gives (-1, 0, 0).
    math3d::Normalize(side, {direction.y * up.z - direction.z * up.y, direction.z * up.x - direction.x * up.z,
                             direction.x * up.y - direction.y * up.x});
    const math3d::S3D barbBase = Add(position, Scaled(direction, 0.32f));
    AddLine(lines, position, tip, red);
    AddLine(lines, tip, Add(barbBase, Scaled(side, 0.05f)), red);
    AddLine(lines, tip, Add(barbBase, Scaled(side, -0.05f)), red);
}

std::vector<SDebugLine> UnitBoneLines()
{
    constexpr std::uint32_t grey = 0xFF808080u;
    const math3d::S3D root{0.0f, 0.0f, 0.0f};
    const math3d::S3D end{1.0f, 0.0f, 0.0f};
    const math3d::S3D ring[4] = {{0.1f, 0.1f, 0.0f}, {0.1f, -0.1f, 0.0f}, {0.1f, 0.0f, 0.1f}, {0.1f, 0.0f, -0.1f}};
    std::vector<SDebugLine> lines;
    AddLine(lines, root, end, grey);
    AddLine(lines, ring[0], ring[1], 0xFF00FF00u);
    AddLine(lines, ring[2], ring[3], 0xFF0000FFu);
    for (const math3d::S3D& point : ring) {
        AddLine(lines, root, point, grey);
        AddLine(lines, point, end, grey);
    }
    // Entries 0 and 1 lie opposite on y, 2 and 3 on z, so the order 0, 2, 1, 3 walks the four
    // sides; index order would redraw the cross bars.
    AddLine(lines, ring[0], ring[2], grey);
    AddLine(lines, ring[2], ring[1], grey);
    AddLine(lines, ring[1], ring[3], grey);
    AddLine(lines, ring[3], ring[0], grey);
    return lines;
}

} // namespace sealengine
