#include "parts/sprites/text/GlyphQuadProjector.h"

#include "parts/core/OriginMode.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace partsengine {

// Why the shortcut gives the full projection's bits. The full projection
// takes each corner (x, y) through the moved matrix G:
//   x' = (px G00 + py G10) + G30,  y' = (px G01 + py G11) + G31,
//   z' = (px G02 + py G12) + G32,  w' = (px G03 + py G13) + G33,
// with px, py the corner in plane units. When G10, G01, G02, G12, G03, G13
// and G32 are zeros and G33 is 1 (all values finite), every product with a
// zero is a zero of some sign, so w' is exactly 1 (no division), z' a zero
// and the depth exactly the plane's: z and w are the same for all four
// corners. x' differs between the corners of one side at most in the sign
// of a zero, and x' minus the centre's units (never zero here) is then the
// same number; so is everything made from it. The same holds for y'. Hence
// a quad needs two x and two y, and the corners are made of them.

namespace {

bool IsZero(double v) { return v == 0.0; }

template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The same for records of whole 64-bit words (padding could only make two
// differ), word by word in line: the library's memcmp was most of what a
// line's move cost. The word at Skip (if any) is left out.
template <std::size_t Skip = SIZE_MAX, class T>
bool SameWords(const T& a, const T& b)
{
    static_assert(sizeof(T) % sizeof(std::uint64_t) == 0 && std::is_trivially_copyable_v<T>);
    const auto* x = reinterpret_cast<const std::byte*>(&a);
    const auto* y = reinterpret_cast<const std::byte*>(&b);
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < sizeof(T) / sizeof(std::uint64_t); ++i) {
        if (i == Skip)
            continue;
        std::uint64_t u = 0, v = 0;
        std::memcpy(&u, x + i * sizeof u, sizeof u);
        std::memcpy(&v, y + i * sizeof v, sizeof v);
        differ |= u ^ v;
    }
    return differ == 0;
}

// Row 3 of the move by (tx, ty) plane units times the matrix, term by term
// as SPartsTransform::Translate works it.
double MovedRow3(const SPartsMatrix& m, double tx, double ty, int column)
{
    return tx * m(0, column) + ty * m(1, column) + 0.0 * m(2, column) + 1.0 * m(3, column);
}

} // namespace

CGlyphQuadProjector::SShared CGlyphQuadProjector::Share(const CPartsModelBlender& blender)
{
    const SPartsTransform& transform = blender.transform;
    const CProjection& projection = blender.GetProjection();
    const math3d::SMatrix& camera = projection.GetMatrix();
    SShared shared;
    shared.unitsX = projection.GetPlaneUnitsPerPixelX();
    shared.unitsY = projection.GetPlaneUnitsPerPixelY();
    shared.centreUnitsX = transform.centreX * shared.unitsX;
    shared.centreUnitsY = transform.centreY * shared.unitsY;
    shared.centreDeviceX = transform.centreX * static_cast<double>(projection.GetPixelToDeviceX());
    shared.centreDeviceY = transform.centreY * static_cast<double>(projection.GetPixelToDeviceY());
    shared.cameraX = camera(0, 0);
    shared.cameraY = camera(1, 1);
    shared.halfWidth = float(projection.GetWidth()) * 0.5f;
    shared.halfHeight = float(projection.GetHeight()) * 0.5f;
    // On the plane (z' a zero) the depth is the plane's, as the full
    // projection works it.
    const double depth = CProjection::kPlaneZ + 0.0;
    shared.w = camera(2, 3) * depth + camera(3, 3);
    shared.clipW = static_cast<float>(shared.w);
    shared.clipZ = static_cast<float>(camera(2, 2) * depth + camera(3, 2));
    shared.divisor = shared.clipW != 0.0f ? shared.clipW : 1.0f;
    shared.z = shared.clipZ / shared.divisor;
    return shared;
}

CGlyphQuadProjector::CGlyphQuadProjector(const CPartsModelBlender& blender)
    : m_camera(blender.GetProjectionHolder()),
      m_defaultCamera(m_camera ? 0 : GetDefaultProjectionSerial()),
      m_centreX(blender.transform.centreX),
      m_centreY(blender.transform.centreY),
      m_shared(Share(blender))
{
    const SPartsTransform& transform = blender.transform;
    m_line = transform.matrix;
    // Rows 0 to 2 of a moved matrix do not depend on the move; rows 0 and 1
    // (all the glyphs read besides row 3) term by term as
    // SPartsTransform::Translate works them.
    m_moved = m_line;
    for (int column = 0; column < 4; ++column) {
        const double top = m_line(0, column), second = m_line(1, column);
        const double third = m_line(2, column), bottom = m_line(3, column);
        m_moved(0, column) = 1.0 * top + 0.0 * second + 0.0 * third + 0.0 * bottom;
        m_moved(1, column) = 0.0 * top + 1.0 * second + 0.0 * third + 0.0 * bottom;
    }

    const SShared& s = m_shared;
    const SPartsMatrix& g = m_moved;
    bool finite = std::isfinite(s.unitsX) && std::isfinite(s.unitsY) && std::isfinite(s.centreDeviceX) &&
                  std::isfinite(s.centreDeviceY) && std::isfinite(s.w) && std::isfinite(s.cameraX) &&
                  std::isfinite(s.cameraY);
    for (int row : {0, 1})
        for (int column = 0; column < 4; ++column)
            finite = finite && std::isfinite(g(row, column));
    m_usable = finite && !transform.rotated && !transform.horizontalFlip && !transform.verticalFlip &&
               std::isfinite(s.centreUnitsX) && std::isfinite(s.centreUnitsY) && !IsZero(s.centreUnitsX) &&
               !IsZero(s.centreUnitsY) && IsZero(g(1, 0)) && IsZero(g(0, 1)) && IsZero(g(0, 2)) &&
               IsZero(g(1, 2)) && IsZero(g(0, 3)) && IsZero(g(1, 3)) && IsZero(m_line(3, 2)) &&
               m_line(3, 3) == 1.0;
}

bool CGlyphQuadProjector::SetMove(float x, float y)
{
    if (!m_usable)
        return false;
    const double tx = x * m_shared.unitsX;
    const double ty = y * m_shared.unitsY;
    m_moved(3, 0) = MovedRow3(m_line, tx, ty, 0);
    m_moved(3, 1) = MovedRow3(m_line, tx, ty, 1);
    // The whole line matrix is finite (rows 0 and 1 of the moved one are,
    // and each of their entries is a sum over a column), and a finite move
    // (which finite entries 0 and 1 imply: an infinite tx or ty makes them
    // infinite or not a number) leaves entries 2 and 3 of row 3 a zero plus
    // the line's own: a zero and 1, as the constructor asked.
    return std::isfinite(m_moved(3, 0)) && std::isfinite(m_moved(3, 1));
}

bool CGlyphQuadProjector::SetMoveY(float y)
{
    if (!m_usable)
        return false;
    // Entry (3, 1) without the sideways move: its term is the move times
    // the line's entry (0, 1), a zero here, and adding a zero changes
    // nothing but the sign of a zero sum; the edges subtract the centre
    // (never zero) from that sum first, which makes both signs the same
    // number. Entry (3, 0) is not read by the edges.
    m_moved(3, 1) = MovedRow3(m_line, 0.0, y * m_shared.unitsY, 1);
    return std::isfinite(m_moved(3, 1));
}

inline CGlyphQuadProjector::SSide CGlyphQuadProjector::SideX(float x) const
{
    const SPartsMatrix& g = m_moved;
    const SShared& s = m_shared;
    const double px = x * s.unitsX;
    const double moved = px * g(0, 0) + 0.0 * g(1, 0) + g(3, 0);
    const float clip = static_cast<float>(s.cameraX * (moved - s.centreUnitsX) + s.w * s.centreDeviceX);
    return {clip, SnapToWholePixel(clip / s.divisor * s.halfWidth)};
}

inline CGlyphQuadProjector::SSide CGlyphQuadProjector::SideY(float y) const
{
    const SPartsMatrix& g = m_moved;
    const SShared& s = m_shared;
    const double py = y * s.unitsY;
    const double moved = 0.0 * g(0, 1) + py * g(1, 1) + g(3, 1);
    const float clip = static_cast<float>(s.cameraY * (moved - s.centreUnitsY) - s.w * s.centreDeviceY);
    return {clip, SnapToWholePixel(clip / s.divisor * -s.halfHeight)};
}

inline const CGlyphQuadProjector::SSide (&CGlyphQuadProjector::Edges(float top, float height))[2]
{
    // The edges are made of rows 0 and 1 (the same for every glyph), the
    // moved y and the glyph's top and height: equal bits give equal edges.
    const double movedY = m_moved(3, 1);
    if (!m_edges.known || !SameBits(m_edges.movedY, movedY) || !SameBits(m_edges.top, top) ||
        !SameBits(m_edges.height, height))
        m_edges = {true, movedY, top, height, {SideY(top), SideY(top + height)}};
    return m_edges.sides;
}

void CGlyphQuadProjector::Project(const CPartsModelBlender& blender, int width, int height, float u, float v,
                                  ririduri::SCorner (&pixels)[4], ririduri::STexCoord (&texture)[4],
                                  ririduri::SCorner (&clip)[4])
{
    // Glyphs are placed from their top left (mode 1), which offsets nothing.
    const bool topLeft = blender.originMode == 1;
    const float ox = topLeft ? 0.0f : float(OriginOffsetX(blender.originMode, width));
    const float oy = topLeft ? 0.0f : float(OriginOffsetY(blender.originMode, height));
    const float w = float(width), h = float(height);
    const SSide x0 = SideX(ox), x1 = SideX(ox + w);
    const SSide(&ys)[2] = Edges(oy, h);
    const SSide y0 = ys[0], y1 = ys[1];
    // Made whole before they are stored: the arrays could be this
    // projector's own fields as far as the compiler knows, which would make
    // it read every field again after each store.
    const float clipZ = m_shared.clipZ, clipW = m_shared.clipW, z = m_shared.z;
    const ririduri::STexCoord corners[4] = {{u, v}, {u + w, v}, {u, v + h}, {u + w, v + h}};
    const ririduri::SCorner clips[4] = {{x0.clip, y0.clip, clipZ, clipW},
                                        {x1.clip, y0.clip, clipZ, clipW},
                                        {x0.clip, y1.clip, clipZ, clipW},
                                        {x1.clip, y1.clip, clipZ, clipW}};
    const ririduri::SCorner placed[4] = {{x0.pixel, y0.pixel, z, clipW},
                                         {x1.pixel, y0.pixel, z, clipW},
                                         {x0.pixel, y1.pixel, z, clipW},
                                         {x1.pixel, y1.pixel, z, clipW}};
    std::memcpy(texture, corners, sizeof corners);
    std::memcpy(clip, clips, sizeof clips);
    std::memcpy(pixels, placed, sizeof placed);
}

// The sides are made of rows 0 and 1 of the moved matrix (the line's rows
// 0 and 1 worked the same way), its entry (3, 0) (the line's row 3 and the
// move), and the shared values; depth and w of the camera alone. The
// line's entry (3, 1) goes into the edges only, and whether a projector is
// usable does not depend on it.
bool CGlyphQuadProjector::TakeLineMove(const CPartsModelBlender& blender)
{
    const SPartsTransform& transform = blender.transform;
    if (!m_usable || transform.rotated || transform.horizontalFlip || transform.verticalFlip)
        return false;
    // Every entry but (3, 1), the line's vertical place.
    constexpr std::size_t kLineY = 4 * 3 + 1;
    if (!SameWords<kLineY>(transform.matrix, m_line) || (!SharesWith(blender) && !SameWords(Share(blender), m_shared)))
        return false;
    m_line(3, 1) = transform.matrix(3, 1);
    return true;
}

bool CGlyphQuadProjector::SharesWith(const CPartsModelBlender& blender) const
{
    // A held camera never changes: the blender's is a copy made when it
    // was set. The default one is replaced, under a new serial.
    const CProjection* camera = blender.GetProjectionHolder().get();
    return camera == m_camera.get() && (camera || GetDefaultProjectionSerial() == m_defaultCamera) &&
           SameBits(blender.transform.centreX, m_centreX) && SameBits(blender.transform.centreY, m_centreY);
}

bool CGlyphQuadProjector::MoveEdgesTo(float top, int height, SQuadEdges& edges)
{
    if (!SetMoveY(top))
        return false;
    const SSide y0 = SideY(0.0f), y1 = SideY(float(height));
    edges = {y0.clip, y1.clip, y0.pixel, y1.pixel};
    return true;
}

CGlyphQuadProjector::SQuadEdges CGlyphQuadProjector::EdgesOf(int height)
{
    const SSide(&ys)[2] = Edges(0.0f, float(height));
    return {ys[0].clip, ys[1].clip, ys[0].pixel, ys[1].pixel};
}

} // namespace partsengine
