#pragma once

#include "engine3d/scene/DetectPolygonList.h"

#include <vector>

namespace sealengine {

// The cells of the collision grid that one triangle sits in: its x-z box
// widened by a cell on every side and clamped to the grid.
struct SDetectCellRange {
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;

    bool Contains(int column, int row) const
    {
        return firstColumn <= column && column <= lastColumn && firstRow <= row && row <= lastRow;
    }
    bool Overlaps(const SDetectCellRange& other) const
    {
        return firstColumn <= other.lastColumn && other.firstColumn <= lastColumn && firstRow <= other.lastRow &&
               other.firstRow <= lastRow;
    }
    long long CellCount() const
    {
        return lastColumn < firstColumn || lastRow < firstRow
                   ? 0
                   : static_cast<long long>(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
    }
};

// Links the triangles across their shared edges (end points within a
// squared distance of 0.001, in either direction), comparing only
// triangles that share a cell of the grid. Pairs are taken in the order of
// the first cell they share, then by index, so that an edge shared by more
// than two triangles links as a cell-by-cell walk would; the triangles
// that may share an edge are found through their corners, so that the
// work grows with the number of corners near one another rather than with
// the triangles of a cell squared. A corner among more than a few dozen
// others within the match distance (only damaged models have them) is
// compared with the first of them only.
void LinkSharedEdges(std::vector<SDetectTriangle>& triangles, const std::vector<SDetectCellRange>& ranges,
                     int columns);

} // namespace sealengine
