#pragma once

#include <cstdint>
#include <vector>

struct FT_Outline_;

namespace platform {

// Fills a glyph outline in two levels: a pixel is ink when its centre lies
// inside the outline (by its fill rule). Much cheaper than computing
// coverage, which two levels would throw away anyway.
class CGlyphRaster {
public:
    // The outline in 26.6 pixels with y upwards, its origin at (originX,
    // baseline) of an 8-bit plane of width x rows; whatever falls outside
    // is clipped.
    void Fill(const FT_Outline_& outline, std::uint8_t* plane, int pitch, int width, int rows, int originX,
              int baseline, std::uint8_t ink);

    // Outline building, called back while the outline is walked.
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void ConicTo(float cx, float cy, float x, float y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);

private:
    struct SCrossing {
        float x;
        int winding;
    };

    void AddEdge(float x0, float y0, float x1, float y1);

    float m_x = 0;
    float m_y = 0;
    int m_rows = 0;
    int m_baseline = 0;
    // Crossings of every row's centre line, gathered before they are
    // sorted and filled row by row.
    std::vector<std::vector<SCrossing>> m_crossings;
};

} // namespace platform
