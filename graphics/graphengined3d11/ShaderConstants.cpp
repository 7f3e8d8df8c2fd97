/*
 * Packs camera, light, material, bone and filter values into float arrays laid out as the
 * four-float registers the shaders read. The fillers fetch their input through the parameter
 * blocks' getters, share the small matrix helpers at the top, and keep no state between calls.
 * Where an array has places that no value goes to, it is cleared first so that no stale number is
 * uploaded. A filler that can fail returns bool and may have written part of its output by then,
 * so callers upload only after true.
 */
#include "graphics/graphengined3d11/ShaderConstants.h"

#include "foundation/math3d/Matrix.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace graphengined3d11 {

namespace {

using math3d::SMatrix;

SMatrix ToMatrix(const float* values)
{
    SMatrix matrix;
    std::copy_n(values, 16, matrix.m);
    return matrix;
}

SMatrix Multiply(const SMatrix& a, const SMatrix& b)
{
    SMatrix out;
    math3d::MatrixMultiply(out, a, b);
    return out;
}

void StoreTransposed(const SMatrix& matrix, float* out)
{
    // One matrix column goes into one register, so a row vector times the matrix becomes one dot
    // product per register. Element (3, 0), the x translation, lands in out[3], the w of the first
    // register.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[4 * column + row] = matrix(row, column);
}

// A zero input gives 0 where the plain division would give infinity.
float Reciprocal(float x)
{
    return x != 0.0f ? 1.0f / x : 0.0f;
}

// Divided by its length; unchanged when the length is 0.
void Normalized(float x, float y, float z, float* out)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // The test keeps a zero vector from turning into NaN. For example (0, 3, 4) has length 5 and
    // gives (0, 0.6, 0.8).
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// World, world x view, world x view x projection, the shadow lookup and the
// screen texture lookup of one matrix: 80 floats.
bool FillTransformBlock(const SMatrix& world, IRenderParam& render, IShaderParam& params, float* out)
{
    // The five matrices start at floats 0, 16, 32, 48 and 64 of out. Later products build on
    // worldView and worldViewProjection, so these must be computed in this order.
    const SMatrix view = ToMatrix(render.GetViewMatrix());
    const SMatrix projection = ToMatrix(render.GetProjectionMatrix());
    const SMatrix worldView = Multiply(world, view);
    const SMatrix worldViewProjection = Multiply(worldView, projection);
    StoreTransposed(world, out);
    StoreTransposed(worldView, out + 16);
    StoreTransposed(worldViewProjection, out + 32);
    SMatrix shadow;
    if (params.GetShadowMode()) {
        IRenderShadowParam* shadowParams = render.GetShadowParams();
        // The first 48 floats are already written here, so a false return leaves a half-filled
        // block.
        if (!shadowParams)
            return false;
        shadow = Multiply(world, ToMatrix(shadowParams->GetShadowMatrix()));
    } else {
        // With shadow mode off the 16 floats still get a defined matrix, and the missing shadow
        // parameters do not matter.
        math3d::MatrixIdentity(shadow);
    }
    StoreTransposed(shadow, out + 48);
    // Clip space to the depth picture's texture coordinates, to the view's
    // place in it, with the half texel the pixel programs take back.
    const int width = render.GetDepthMapWidth();
    const int height = render.GetDepthMapHeight();
    const int margin = render.GetDepthMapMargin();
    // The margin lies on both sides of the view, so the view's own size is the picture's size less
    // twice the margin: 1320 wide with a margin of 20 leaves 1280.
    const std::array<float, 4> window = graphics::SGuardBand{width - 2 * margin, height - 2 * margin, margin}.Window();
    SMatrix texture;
    math3d::MatrixIdentity(texture);
    // Leaving out the half texel, clip x from -1 to 1 maps to window[2] up to window[2] +
    // window[0], and clip y from 1 down to -1 maps to window[3] up to window[3] + window[1], which
    // is the vertical flip. The offsets sit in row 3, where they are multiplied by w, so they
    // still hold after a divide by w.
    texture(0, 0) = 0.5f * window[0];
    texture(1, 1) = -0.5f * window[1];
    texture(3, 0) = 0.5f * window[0] + window[2] + (width != 0 ? 0.5f / float(width) : 0.0f);
    texture(3, 1) = 0.5f * window[1] + window[3] + (height != 0 ? 0.5f / float(height) : 0.0f);
    StoreTransposed(Multiply(worldViewProjection, texture), out + 64);
    return true;
}

template <std::size_t N>
bool FillBoneRowsInto(IDrawParam& draw, std::array<float, N>& out)
{
    IMatrixList* table = draw.GetBoneMatrices();
    IMatrixIndexList* palette = draw.GetBonePalette();
    if (!table || !palette)
        return false;
    const int count = palette->GetCount();
    // 256 entries of 12 floats fill the 3072 floats of the array exactly, so this check keeps the
    // loop inside it. An empty palette passes and gives zeros.
    if (count > kMaxBones)
        return false;
    out.fill(0.0f);
    for (int i = 0; i < count; ++i) {
        const int index = palette->GetIndex(i);
        // Palette entries index the bone table, so the range is checked before the matrix is
        // fetched. Rows of earlier entries stay written when this fails.
        if (index < 0 || index >= table->GetCount())
            return false;
        const float* matrix = table->GetMatrix(index);
        // Entry i owns floats 12 * i to 12 * i + 11. The translation in matrix[12] to matrix[14]
        // ends up in rows[3], rows[7] and rows[11]; the matrix's fourth column is dropped.
        float* rows = out.data() + 12 * i;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                rows[4 * column + row] = matrix[4 * row + column];
    }
    return true;
}

// Takes the bits as they are, with no numeric conversion: the word 0x3F800000 gives 1.0, not
// 1065353216.
float WordAsFloat(int word)
{
    return std::bit_cast<float>(word);
}

} // namespace

void FillSceneConstants(IRenderParam& render, TConstants<0>& out)
{
    const auto v = [&](unsigned index) { return render.GetLightParam(index); };
    out.fill(0.0f);
    out[0] = render.GetEyePositionX();
    out[1] = render.GetEyePositionY();
    out[2] = render.GetEyePositionZ();
    // Fills x, y and z of registers 1, 2 and 3; their w stays 0 except out[15], set next.
    for (int i = 0; i < 3; ++i) {
        out[4 + i] = v(27 + i);
        out[8 + i] = v(30 + i);
        out[12 + i] = v(20 + i);
    }
    out[15] = Reciprocal(v(23));
    Normalized(v(24), v(25), v(26), &out[16]);
    out[20] = v(20) * 0.5890486f;
    // With 0.5 as light value 22, out[21] is -1, out[22] is 1.25 and the squared factor in out[23]
    // is 0.25.
    out[21] = -2.0f * v(22);
    out[22] = v(22) * v(22) + 1.0f;
    out[23] = (1.0f - v(22)) * (1.0f - v(22)) * v(21) * 0.7853982f;
    out[24] = Reciprocal(v(20) + v(21));
    // The same sum feeds both places, once inverted and once negated; a sum of 0 gives 0 in
    // out[24] through Reciprocal.
    out[25] = -(v(20) + v(21));
}

bool FillDrawConstants(IRenderParam& render, IDrawParam& draw, IShaderParam& params, TConstants<1>& out)
{
    // Floats 90, 91 and 95 get no value below and stay 0.
    out.fill(0.0f);
    if (!FillTransformBlock(ToMatrix(draw.GetWorldMatrix()), render, params, out.data()))
        return false;
    // An edge pass takes its colour from the render block, shared by the draws, instead of the
    // draw's diffuse colour. Alpha comes from the draw either way.
    if (params.GetEdge()) {
        out[80] = render.GetEdgeColorR();
        out[81] = render.GetEdgeColorG();
        out[82] = render.GetEdgeColorB();
    } else {
        out[80] = draw.GetDiffuseColorR();
        out[81] = draw.GetDiffuseColorG();
        out[82] = draw.GetDiffuseColorB();
    }
    out[83] = draw.GetAlpha();
    out[84] = draw.GetAmbientColorR();
    out[85] = draw.GetAmbientColorG();
    out[86] = draw.GetAmbientColorB();
    out[87] = draw.GetAmbientColorA();
    out[88] = draw.GetUVOffsetU();
    out[89] = draw.GetUVOffsetV();
    out[92] = render.GetEdgeWidth();
    out[93] = render.GetFarClip();
    out[94] = render.GetEdgeParam();
    return true;
}

bool FillBoneRows(IDrawParam& draw, TConstants<2>& out)
{
    return FillBoneRowsInto(draw, out);
}

bool FillInstanceBlocks(IRenderParam& render, IDrawParam& draw, IShaderParam& params, TConstants<3>& out)
{
    const int count = draw.GetInstanceCount();
    // 64 blocks of 80 floats are exactly the 5120 floats of the array, so a larger count would
    // write past its end.
    if (count > kMaxInstances)
        return false;
    out.fill(0.0f);
    for (int i = 0; i < count; ++i) {
        if (!FillTransformBlock(ToMatrix(draw.GetInstanceMatrix(i)), render, params, out.data() + 80 * i))
            return false;
    }
    return true;
}

void FillPixelConstants(IRenderParam& render, IDrawParam& draw, float alphaReference, float specularPower,
                        TConstants<4>& out)
{
    const auto v = [&](unsigned index) { return render.GetLightParam(index); };
    out.fill(0.0f);
    // The vector is normalised first and then negated in the loop: (0, -2, 0) becomes (0, -1, 0)
    // and then (0, 1, 0).
    Normalized(v(8), v(9), v(10), &out[0]);
    for (int i = 0; i < 3; ++i) {
        out[i] = -out[i];
        out[4 + i] = v(11 + i);
        out[8 + i] = v(14 + i);
        out[12 + i] = v(17 + i);
    }
    for (int i = 0; i < 4; ++i)
        out[16 + i] = v(unsigned(i));
    out[20] = v(4) * v(3);
    out[21] = v(6) * v(5);
    out[22] = v(7) * v(5);
    // The common factor v(5) of the two products above cancels out of this ratio, so it is taken
    // from the raw values and keeps its meaning when v(5) is 0.
    out[23] = v(7) != 0.0f ? v(6) / v(7) : 0.0f;
    out[24] = render.GetEyePositionX();
    out[25] = render.GetEyePositionY();
    out[26] = render.GetEyePositionZ();
    out[27] = render.GetFarClip();
    out[28] = draw.GetTextureParam0();
    out[29] = draw.GetTextureParam1();
    out[30] = draw.GetTextureParam2();
    out[31] = draw.GetTextureParam3();
    out[32] = draw.GetParallaxScale();
    out[33] = draw.GetReliefScale();
    out[34] = draw.GetGrayscale();
    out[35] = alphaReference;
    out[36] = render.GetShadowFactor() * draw.GetShadowStrength();
    out[40] = draw.GetSpecularColorR();
    out[41] = draw.GetSpecularColorG();
    out[42] = draw.GetSpecularColorB();
    out[43] = draw.GetSpecularIntensity() / specularPower;
    out[44] = render.GetSoftFogEdgeDistance();
    out[45] = Reciprocal(render.GetSoftFogEdgeDistance());
    out[48] = draw.GetScreenAlphaMultiply() ? 1.0f : 0.0f;
}

void FillShadowTransform(IRenderParam& render, IDrawParam& draw, TConstants<5>& out)
{
    // Row vectors apply the leftmost matrix first, so the order must stay world, view, projection.
    // The 16 floats fill the whole buffer, which is why nothing is cleared.
    const SMatrix matrix = Multiply(Multiply(ToMatrix(draw.GetWorldMatrix()), ToMatrix(render.GetViewMatrix())),
                                    ToMatrix(render.GetProjectionMatrix()));
    StoreTransposed(matrix, out.data());
}

bool FillShadowInstances(IRenderParam& render, IDrawParam& draw, TConstants<7>& out)
{
    const int count = draw.GetInstanceCount();
    if (count > kMaxInstances)
        return false;
    out.fill(0.0f);
    // View x projection is the same for the whole draw, so it is multiplied once outside the loop;
    // 64 matrices of 16 floats fill the 1024 floats exactly.
    const SMatrix viewProjection = Multiply(ToMatrix(render.GetViewMatrix()), ToMatrix(render.GetProjectionMatrix()));
    for (int i = 0; i < count; ++i)
        StoreTransposed(Multiply(ToMatrix(draw.GetInstanceMatrix(i)), viewProjection), out.data() + 16 * i);
    return true;
}

void FillAlphaReference(float alphaReference, TConstants<8>& out)
{
    out = {alphaReference, 0.0f, 0.0f, 0.0f};
}

void FillFilterTransform(int width, int height, TConstants<9>& out)
{
    // Scale in the first two floats, offset in the last two. For a 640 x 480 target, pixel (0, 0)
    // goes to (-1, 1) and pixel (320, 240) to (0, 0). Both sizes must be above 0.
    out = {2.0f / float(width), -2.0f / float(height), -1.0f, 1.0f};
}

bool FillShadeOffRows(bool w, int taps, bool horizontal, int width, int height, TConstants<10>& out)
{
    if (taps < 0 || taps > kMaxFilterRows)
        return false;
    out.fill(0.0f);
    // Size of one texel along the blur direction, which turns offsets counted in texels into
    // texture coordinates.
    const float unit = horizontal ? 1.0f / float(width) : 1.0f / float(height);
    const int half = taps / 2;
    // With w set and 5 taps, half is 2 and start is -3.5, so the offsets are -3.5, -1.5, 0, 1.5
    // and 3.5 with weights 2, 2, 1, 2, 2: nine texels from five samples. Without w the offsets are
    // -2 to 2 and the weight stays 0.
    const float start = 0.5f - float(taps - 1);
    for (int i = 0; i < taps; ++i) {
        float offset = float(i - half);
        float weight = 0.0f;
        if (w) {
            // Pairs of texels read as one linear sample between them, with
            // the centre texel alone.
            if (i < half)
                offset = start + 2.0f * float(i);
            else if (i == half)
                offset = 0.0f;
            else
                offset = start + 2.0f * float(half) + 1.0f + 2.0f * float(i - half - 1);
            weight = i == half ? 1.0f : 2.0f;
        }
        float* row = out.data() + 4 * i;
        // Only the component along the blur direction is written; the other one keeps the 0 from
        // the fill.
        row[horizontal ? 0 : 1] = offset * unit;
        row[2] = weight;
    }
    return true;
}

void FillDOFConstants(const int (&words)[6], const graphics::SGuardBand& depth, TConstants<10>& out)
{
    out.fill(0.0f);
    // Words 0 to 3 carry float bits, while words[4] is a plain integer and is converted as a
    // number.
    const float a1 = WordAsFloat(words[1]);
    const float a2 = WordAsFloat(words[2]);
    const float a3 = WordAsFloat(words[3]);
    out[0] = WordAsFloat(words[0]);
    out[1] = a1;
    // A zero a1 or a2 gives 0 instead of a division by zero. With a1 = 2, a2 = 4, a3 = 4 and
    // words[4] = 36 the result is about 2 * 1000 = 2000.
    out[2] = a1 * a2 != 0.0f ? a3 * a3 / (a1 * a2) * (float(words[4]) * 27.777777f) : 0.0f;
    const std::array<float, 4> window = depth.Window();
    std::copy(window.begin(), window.end(), out.begin() + 4);
}

void FillSSAOConstants(const int (&words)[13], const graphics::SGuardBand& depth, const graphics::SGuardBand& target,
                       TConstants<10>& out)
{
    out.fill(0.0f);
    const auto a = [&](int i) { return WordAsFloat(words[i]); };
    const float projectionWidth = float(words[0]);
    const float projectionHeight = float(words[1]);
    // Words 0 and 1 are integers, the others read through a() are float bits. Word 2 is an angle
    // in degrees, halved and turned into radians: 90 gives a tangent of 1.
    const float t = std::tan(a(2) * 0.5f * 0.017453292f);
    out[0] = a(5);
    out[1] = a(10) != a(9) ? 1.0f / (a(10) - a(9)) : 0.0f;
    out[2] = a(10);
    out[4] = a(3);
    out[5] = a(4);
    out[8] = t;
    // With t = 1, width 1600 and height 900 this is 0.5625, and out[11] is its reciprocal, about
    // 1.78. Zero sizes or a zero tangent give 0.
    out[9] = projectionWidth != 0.0f ? projectionHeight * t / projectionWidth : 0.0f;
    out[10] = Reciprocal(t);
    out[11] = projectionHeight * t != 0.0f ? projectionWidth / (projectionHeight * t) : 0.0f;
    // Lays 24 points on a spiral in rows 3 to 26. The radius runs from a(7) towards a(8) without
    // reaching it, and the angle covers a(6) turns. With a(6) = 1, a(7) = 1 and a(8) = 5, point 6
    // has radius 2 at a quarter turn, so about (2, 0).
    for (int i = 0; i < 24; ++i) {
        const float radius = a(7) + float(i) * (a(8) - a(7)) / 24.0f;
        const float angle = 2.0f * 3.14159265f * a(6) * float(i) / 24.0f;
        out[12 + 4 * i] = std::sin(angle) * radius;
        out[13 + 4 * i] = std::cos(angle) * radius;
    }
    // The pass maps its pixels to the depth picture's texels in whole
    // numbers, from the bands themselves.
    for (const auto& [row, band] : {std::pair{27, &depth}, std::pair{28, &target}}) {
        out[std::size_t(4 * row)] = float(band->width);
        out[std::size_t(4 * row + 1)] = float(band->height);
        out[std::size_t(4 * row + 2)] = float(band->margin);
    }
}

void FillBicubicConstants(int sourceWidth, int sourceHeight, TConstants<10>& out)
{
    out.fill(0.0f);
    out[0] = float(sourceWidth);
    out[1] = float(sourceHeight);
    float* row = out.data() + 8;
    // Writes the 4 x 4 neighbourhood from row 2 on, k running fastest. The first offset is one
    // texel left and one up, and the centre (0, 0) is the sixth, at out[28].
    for (int j = -1; j <= 2; ++j)
        for (int k = -1; k <= 2; ++k) {
            row[0] = float(k) / float(sourceWidth);
            row[1] = float(j) / float(sourceHeight);
            row += 4;
        }
}

} // namespace graphengined3d11
