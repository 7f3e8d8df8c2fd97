#pragma once

#include "foundation/graphics/GraphEngine.h"

#include <array>
#include <cstddef>

class IDrawParam;
class IRenderParam;

// What each 3-D pass writes into the shader manager's eleven constant
// buffers: plain functions over the parameter blocks, so that every byte
// can be checked without a device. Matrices are multiplied with row vectors
// and stored transposed (one matrix row per shader register column).
namespace graphengined3d11 {

inline constexpr int kConstantBufferCount = 11;
inline constexpr int kConstantBufferSizes[kConstantBufferCount] = {112,  384, 12288, 20480, 208, 64,
                                                                   12288, 4096, 16,   16,    512};
inline constexpr int kMaxBones = 256;
inline constexpr int kMaxInstances = 64;
inline constexpr int kMaxFilterRows = 32;

// The floats of buffer n.
template <int N>
using TConstants = std::array<float, std::size_t(kConstantBufferSizes[N] / 4)>;

// Renderer kinds. Buffer 0: scene values.
void FillSceneConstants(IRenderParam& render, TConstants<0>& out);
// Buffer 1: the world transform block and material values; false when
// shadow mode is on and the render block has no shadow parameters.
bool FillDrawConstants(IRenderParam& render, IDrawParam& draw, IShaderParam& params, TConstants<1>& out);
// Buffers 2 and 6: three rows per palette entry, the bone's first three
// columns. False without table or list, with an index outside the table or
// with more than 256 entries; out is then undefined.
bool FillBoneRows(IDrawParam& draw, TConstants<2>& out);
// Buffer 3: one transform block per instance; false above 64 instances or
// without shadow parameters in shadow mode.
bool FillInstanceBlocks(IRenderParam& render, IDrawParam& draw, IShaderParam& params, TConstants<3>& out);
// Buffer 4: light, fog and material values.
void FillPixelConstants(IRenderParam& render, IDrawParam& draw, float alphaReference, float specularPower,
                        TConstants<4>& out);

// Shadow-map kind. Buffer 5: world x view x projection.
void FillShadowTransform(IRenderParam& render, IDrawParam& draw, TConstants<5>& out);
// Buffer 7: instance x view x projection; false above 64 instances.
bool FillShadowInstances(IRenderParam& render, IDrawParam& draw, TConstants<7>& out);
// Buffer 8.
void FillAlphaReference(float alphaReference, TConstants<8>& out);

// Filters. Buffer 9: pixels to clip space for a target of that size.
void FillFilterTransform(int width, int height, TConstants<9>& out);
// Buffer 10 of the shade-off blur; false for a tap count outside 0-32.
bool FillShadeOffRows(bool w, int taps, bool horizontal, int width, int height, TConstants<10>& out);
// Buffer 10 of the depth of field from its six words and where the view
// lies in the depth picture (row 1).
void FillDOFConstants(const int (&words)[6], const graphics::SGuardBand& depth, TConstants<10>& out);
// Buffer 10 of the ambient occlusion from its thirteen words and the view's
// width, height and margin in the depth picture (row 27) and in the target
// (row 28).
void FillSSAOConstants(const int (&words)[13], const graphics::SGuardBand& depth, const graphics::SGuardBand& target,
                       TConstants<10>& out);
// Buffer 10 of the bicubic filter: the source size and 16 tap offsets.
void FillBicubicConstants(int sourceWidth, int sourceHeight, TConstants<10>& out);

} // namespace graphengined3d11
