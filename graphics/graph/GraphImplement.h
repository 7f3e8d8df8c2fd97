/*
 * Declares the software implementation of IGraph and the functions that create, lend and delete
 * its single program-wide instance. Callers create it first, borrow it through GetGraph and draw
 * with it; drawing calls read the shared tables and the vector flag but don't change them. The
 * constructor fills the tables, and afterwards only SetUseSSE alters the object's state. Methods
 * with Color in their name generally leave destination alpha alone, with exceptions such as
 * FillColorAlpha.
 */
#pragma once

#include "foundation/graphics/Graph.h"
#include "graphics/graph/Array2D.h"

#include <cstdint>

namespace graph {

// The software pixel operations. Byte products go through a 256 x 256 table
// T[i][j] = floor(i * j / 255) and saturated sums through a clamp table.
class CGraphImplement : public IGraph {
public:
    CGraphImplement();
    virtual ~CGraphImplement() = default;

    // There is no count behind these: the results are fixed, and holding a reference doesn't keep
    // the object alive. Its life ends with DestroyGraphImplement or the next CreateGraphImplement.
    int AddRef() override { return 1; }
    int Release() override { return 0; }

    void SetUseSSE(bool on) override;
    bool IsVectorPathOn() const { return m_vector; }
    // Both indices must lie in 0 to 255, as neither is checked.
    std::uint8_t GetBlend(int i, int j) const { return m_blend[i][j]; }

    void Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void AddColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int c0,
                           int c1, int c2) override;
    void AlphaBlendWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillColor(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2) override;
    void FillAlpha(ISurface* dst, int dx, int dy, int w, int h, int alpha) override;
    void BlendColorByRate(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2, int rate) override;
    void StretchColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                      float sh) override;
    void AreaScaleColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                        int sh) override;
    void AreaScale(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                   int sh) override;
    void CopyFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlphaFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlphaFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    // The radius is limited by the clipped width, not by w: 8 on a block 10 pixels wide becomes 10
    // / 2 - 1 = 4.
    void BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void CopyWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillColorAlpha(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2, int alpha) override;
    void Stretch(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                 float sh) override;
    void StretchBilinear(ISurface* dst, float dx, float dy, float w, float h, ISurface* src, float sx, float sy,
                         float sw, float sh) override;

private:
    // Bits set in mask come from the source pixel, and the others keep the destination's value.
    void CopyBytes(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, std::uint32_t mask,
                   bool flipX, bool flipY);
    void FillBytes(ISurface* dst, int dx, int dy, int w, int h, std::uint32_t value, std::uint32_t mask);

    // The row for a weight can be taken once and indexed by each colour byte, which is how the
    // blends use it.
    CArray2D<std::uint8_t> m_blend{256, 256};
    std::uint8_t m_clamp[511];
    // Stays false if the processor lacks SSE or SSE2, whatever SetUseSSE is told.
    bool m_vector = false;
};

// The program-wide object, borrowed by its users; null before
// CreateGraphImplement and after DestroyGraphImplement.
IGraph* GetGraph();

} // namespace graph

// Replaces the program-wide object with a new one; always true.
bool CreateGraphImplement();
// Harmless when there is no object; otherwise pointers from GetGraph become invalid.
void DestroyGraphImplement();
