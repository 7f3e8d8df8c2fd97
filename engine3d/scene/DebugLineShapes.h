#pragma once

#include "engine3d/scene/DebugLine.h"
#include "foundation/math3d/Matrix.h"

#include <cstdint>
#include <vector>

namespace sealengine {

// The line shapes of the debug views, appended to a line list. Offsets are
// taken through the matrix as points (with its translation, divided by w
// unless w is 0 or 1) and added to the given position.

// A cone standing on a ring of 20 points of the radius around the centre:
// the ring, then a line from the apex (height up) to each ring point; 40
// lines in the colour.
void AddConeLines(std::vector<SDebugLine>& lines, const math3d::S3D& centre, float radius, float height,
                  std::uint32_t colour, const math3d::SMatrix& matrix);
// An arrow 0.75 up the matrix's y axis from the position with a cone for
// its head, in magenta: the cone's 40 lines, then the shaft.
void AddAxisArrowLines(std::vector<SDebugLine>& lines, const math3d::S3D& position, const math3d::SMatrix& matrix);
// A red arrow 0.4 along the direction: the shaft, then two barbs from its
// tip back to 0.05 on either side, across the direction and up.
void AddDirectionArrowLines(std::vector<SDebugLine>& lines, const math3d::S3D& position, const math3d::S3D& direction,
                            const math3d::S3D& up);
// A bone of length 1 along +x: its grey axis, a green and a blue cross
// bar at 0.1, four grey lines from each end to the ring at 0.1, and the
// ring; 15 lines.
std::vector<SDebugLine> UnitBoneLines();

} // namespace sealengine
