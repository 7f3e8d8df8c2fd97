/*
 * Packs the switches of a draw into 32-bit variant keys and turns keys back into text. The low two
 * bits hold the family and bit 2 marks a pixel shader; the renderer family spends the higher bits
 * on switches, while a filter pixel key holds a file number there. MakePixelShaderKey reaches the
 * filter files through GetFilterKey, and MakeVariantHeader unpacks the same bit positions, so the
 * two sides must change together.
 */
#include "graphics/graphengined3d11/ShaderVariant.h"

#include <cstdio>

namespace graphengined3d11 {

namespace {

// A file's position fixes its key, so inserting or reordering entries would change the keys of
// those that follow. GetFilterFileName reads the number from four bits, which leaves room for at
// most 15 files.
const char* const kFilterFiles[] = {
    "ps_bicubic.fx",      "ps_ssao.fx",       "ps_dof.fx",       "ps_shadeoff3.fx",    "ps_shadeoff3w.fx",
    "ps_shadeoff5.fx",    "ps_shadeoff5g.fx", "ps_shadeoff5w.fx", "ps_shadeoff7.fx",   "ps_shadeoff9.fx",
    "ps_shadeoff11.fx",   "ps_shadeoff11w.fx", "ps_shadeoff15w.fx",
};
constexpr int kFilterCount = int(sizeof(kFilterFiles) / sizeof(kFilterFiles[0]));

std::uint32_t Bit(bool on, int bit)
{
    return on ? 1u << bit : 0u;
}

// The value is not masked, so it must fit its field: a bump mode of 4 at bit 17 would set bit 19,
// the Z offset switch.
std::uint32_t Field(int value, int bit)
{
    return std::uint32_t(value) << bit;
}

} // namespace

std::uint32_t MakeVertexShaderKey(IShaderParam& params, bool filter)
{
    // The shadow map test comes first, so such a pass gets this short key even when filter is
    // true.
    if (params.IsShadowMap())
        return kShadowMapFamily | Bit(params.GetVertexOperation(), 14) | Bit(params.GetDrawInstancing(), 25);
    if (filter)
        return kFilterFamily;
    // With only texture and lighting on, the key is 3 + 16 + 128 = 147.
    return kRendererFamily | Bit(params.GetShadowMode(), 20) | Field(params.GetBumpMode(), 17) |
           Bit(params.GetFog(), 13) | Bit(params.GetZ(), 3) | Bit(params.GetLighting(), 7) |
           Bit(params.GetSoftFogEdge(), 16) | Bit(params.GetTexture(), 4) | Bit(params.GetVertexOperation(), 14) |
           Bit(params.GetEnvMapping(), 8) | Bit(params.GetSpecularMode(), 22) | Bit(params.GetSkyDome(), 15) |
           Bit(params.GetZOffset(), 19) | Bit(params.GetEdge(), 23) | Bit(params.GetDrawInstancing(), 25);
}

std::uint32_t MakePixelShaderKey(IShaderParam& params, bool alphaTest)
{
    if (params.IsShadowMap())
        return kShadowMapFamily | kPixelStageBit | Bit(alphaTest, 24);
    // G wins over W when both are set. Size 5 with G gives ps_shadeoff5g.fx, the seventh file, and
    // so key 7 x 16 + 5 = 117; a combination without a file, such as size 7 with W, gives 0.
    if (params.IsShadeOff()) {
        const char* suffix = params.GetShadeOffG() ? "g" : params.GetShadeOffW() ? "w" : "";
        char name[48];
        std::snprintf(name, sizeof(name), "ps_shadeoff%d%s.fx", params.GetShadeOffSize(), suffix);
        return GetFilterKey(name);
    }
    if (params.IsDOF())
        return GetFilterKey("ps_dof.fx");
    if (params.IsSSAO())
        return GetFilterKey("ps_ssao.fx");
    if (params.IsBicubic())
        return GetFilterKey("ps_bicubic.fx");
    return kRendererFamily | kPixelStageBit | Bit(params.GetShadowMode(), 20) | Field(params.GetBumpMode(), 17) |
           Bit(params.GetLightMap(), 12) | Bit(params.GetZ(), 3) | Bit(params.GetLighting(), 7) |
           Bit(params.GetSoftFogEdge(), 16) | Field(params.GetTextureLapping(), 5) | Bit(params.GetTexture(), 4) |
           Field(params.GetDebug(), 9) | Bit(params.GetSpecularMode(), 22) | Bit(params.GetGrayscale(), 21) |
           Bit(alphaTest, 24);
}

std::uint32_t GetFilterKey(const std::string& fileName)
{
    for (int i = 0; i < kFilterCount; ++i) {
        if (fileName == kFilterFiles[i])
            return std::uint32_t(i + 1) * 16 + 5;
    }
    return 0;
}

std::string GetFilterFileName(std::uint32_t key)
{
    if ((key & 3) != kFilterFamily)
        return {};
    // Key 37 gives 37 >> 4 = 2, the second file. The vertex filter key 1 gives 0 and so has no
    // file name.
    const std::uint32_t number = (key & 0xFF) >> 4;
    if (number < 1 || number > std::uint32_t(kFilterCount))
        return {};
    return kFilterFiles[number - 1];
}

std::string MakeVariantHeader(std::uint32_t key)
{
    // One variable per row: the key is shifted down by bit, then cut to the field's width by mask.
    struct SLine {
        const char* format;
        int bit;
        std::uint32_t mask;
    };
    static const SLine kLines[] = {
        {"static int nShadowMode\t\t= %u;\r\n", 20, 1},   {"static int nBumpMode\t\t= %u;\r\n", 17, 3},
        {"static int nSpecularMode\t= %u;\r\n", 22, 1},   {"static int nFog\t\t\t\t= %u;\r\n", 13, 1},
        {"static int nLightMap\t\t= %u;\r\n", 12, 1},     {"static int nZ\t\t\t\t= %u;\r\n", 3, 1},
        {"static int nLighting\t\t= %u;\r\n", 7, 1},      {"static int nSoftFogEdge\t\t= %u;\r\n", 16, 1},
        {"static int TextureLapping\t= %u;\r\n", 5, 3},   {"static int nTexture\t\t\t= %u;\r\n", 4, 1},
        {"static int nDebug\t\t\t= %u;\r\n", 9, 7},       {"static int nVertexOperation\t= %u;\r\n", 14, 1},
        {"static int nEnvMapping\t\t= %u;\r\n", 8, 1},    {"static int SkyDome\t\t\t= %u;\r\n", 15, 1},
        {"static int ZOffset\t\t\t= %u;\r\n", 19, 1},     {"static int Grayscale\t\t\t= %u;\r\n", 21, 1},
        {"static int Edge\t\t\t\t= %u;\r\n", 23, 1},
    };
    std::string header;
    char line[64];
    for (const SLine& entry : kLines) {
        std::snprintf(line, sizeof(line), entry.format, (key >> entry.bit) & entry.mask);
        header += line;
    }
    // These switches become defines, which the preprocessor can test; soft fog edge appears in
    // both forms.
    if (key & kAlphaTestBit)
        header += "\r\n#define ALPHATEST\r\n";
    if (key & (1u << 25))
        header += "\r\n#define DRAWINSTANCING\r\n";
    if (key & (1u << 16))
        header += "\r\n#define SOFTFOGEDGE\r\n";
    return header;
}

} // namespace graphengined3d11
