// Variant keys, filter numbers and variant headers of the 3-D shaders.

#include "graphics/graphengine/ShaderParam.h"
#include "graphics/graphengined3d11/ShaderVariant.h"
#include "graphics/sealengine/ShaderParam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using namespace graphengined3d11;
using Switches = sealengine::CShaderParam;

// Pins down the numbers that select a shader variant and the header text generated from them.
// Switch sets and filters are turned into vertex and pixel keys, keys of filters are matched with
// file names in both directions, and MakeVariantHeader is given keys directly and its text
// compared. The tests are pure value checks that need no device or window. Both key tests reuse
// objects on purpose: one filter object is set again and again, and one switch set collects every
// case.
TEST(ShaderVariantTest, KeysOfTheFamiliesAndFilters)
{
    // With no switch on, only the family number is left in the key: 3 for a vertex and 7 for a
    // pixel program. The shadow caster below gets 2 and 6.
    Switches renderer;
    EXPECT_EQ(MakeVertexShaderKey(renderer, false), 3u);
    EXPECT_EQ(MakePixelShaderKey(renderer, false), 7u);
    Switches shadow;
    shadow.SetupShadowCaster(false, false);
    EXPECT_EQ(MakeVertexShaderKey(shadow, false), 2u);
    EXPECT_EQ(MakePixelShaderKey(shadow, false), 6u);
    // The alpha test comes in as an argument and not as a switch, and it adds one bit to the pixel
    // key.
    EXPECT_EQ(MakePixelShaderKey(shadow, true), 6u | kAlphaTestBit);
    shadow.SetupShadowCaster(true, true);
    // The two flags set bits 14 and 25, the same bits that skinning and instancing use in the
    // model family.
    EXPECT_EQ(MakeVertexShaderKey(shadow, false), 2u | 0x4000u | 0x2000000u);

    graphengine::CShaderParam filter;
    filter.SetBicubic();
    EXPECT_EQ(MakeVertexShaderKey(filter, true), 1u);
    // A filter's pixel key is its number times 16 plus 5: 1 gives 21, 2 gives 37, 3 gives 53 and
    // 13 gives 213. Each Set call replaces the filter chosen before it, so nothing of the old one
    // stays in the key.
    EXPECT_EQ(MakePixelShaderKey(filter, false), 21u);
    filter.SetSSAO();
    EXPECT_EQ(MakePixelShaderKey(filter, false), 37u);
    filter.SetDOF();
    EXPECT_EQ(MakePixelShaderKey(filter, false), 53u);
    filter.SetShadeOff(0, 1, 15);
    EXPECT_EQ(MakePixelShaderKey(filter, false), 213u);
    filter.SetShadeOff(1, 1, 5); // g wins over w
    EXPECT_EQ(MakePixelShaderKey(filter, false), GetFilterKey("ps_shadeoff5g.fx"));
    filter.SetShadeOff(0, 0, 4); // no such filter
    EXPECT_EQ(MakePixelShaderKey(filter, false), 0u);

    EXPECT_EQ(GetFilterKey("ps_shadeoff15w.fx"), 213u);
    // The lookup is case-sensitive, and a name it does not know gives key 0.
    EXPECT_EQ(GetFilterKey("PS_BICUBIC.FX"), 0u);
    EXPECT_EQ(GetFilterFileName(213), "ps_shadeoff15w.fx");
    EXPECT_EQ(GetFilterFileName(21), "ps_bicubic.fx");
    // 0xF5 has the form of a filter key, 15 * 16 + 5, but no filter has number 15. 7 is the plain
    // model pixel key. Both give an empty name.
    EXPECT_EQ(GetFilterFileName(0xF5), "");
    EXPECT_EQ(GetFilterFileName(7), "");
}

TEST(ShaderVariantTest, EachSwitchReachesOnlyItsOwnBits)
{
    // The bits are given without the family number. A 0 means that the stage's key does not carry
    // the switch at all.
    struct SCase {
        const char* name;
        std::function<void(Switches&)> set;
        std::uint32_t vertexBits;
        std::uint32_t pixelBits;
    };
    // Fields wider than one bit are set to their largest value, so that their whole width is
    // checked: bump 3 fills bits 17 and 18, lapping 3 bits 5 and 6, debug 7 bits 9 to 11.
    const SCase cases[] = {
        {"shadow", [](Switches& s) { s.shadowMode = 1; }, 1u << 20, 1u << 20},
        {"bump 3", [](Switches& s) { s.bumpMode = 3; }, 3u << 17, 3u << 17},
        {"fog", [](Switches& s) { s.fog = 1; }, 1u << 13, 0},
        {"light map", [](Switches& s) { s.lightMap = 1; }, 0, 1u << 12},
        {"z", [](Switches& s) { s.depthOnly = 1; }, 1u << 3, 1u << 3},
        {"lighting", [](Switches& s) { s.lighting = 1; }, 1u << 7, 1u << 7},
        {"soft fog edge", [](Switches& s) { s.softFogEdge = 1; }, 1u << 16, 1u << 16},
        {"lapping 3", [](Switches& s) { s.textureLapping = 3; }, 0, 3u << 5},
        {"texture", [](Switches& s) { s.texture = 1; }, 1u << 4, 1u << 4},
        {"debug 7", [](Switches& s) { s.debug = 7; }, 0, 7u << 9},
        {"skinning", [](Switches& s) { s.vertexOperation = 1; }, 1u << 14, 0},
        {"environment", [](Switches& s) { s.envMapping = 1; }, 1u << 8, 0},
        {"specular", [](Switches& s) { s.specularMode = 1; }, 1u << 22, 1u << 22},
        {"sky dome", [](Switches& s) { s.skyDome = 1; }, 1u << 15, 0},
        {"z offset", [](Switches& s) { s.zOffset = 1; }, 1u << 19, 0},
        {"grayscale", [](Switches& s) { s.grayscale = 1; }, 0, 1u << 21},
        {"edge", [](Switches& s) { s.edge = 1; }, 1u << 23, 0},
        {"instancing", [](Switches& s) { s.drawInstancing = 1; }, 1u << 25, 0},
    };
    Switches all;
    for (const SCase& c : cases) {
        // A fresh set for each case ties a wrong bit to a single switch, while all keeps
        // collecting for the check after the loop.
        Switches one;
        c.set(one);
        // The whole key is compared, so a stray bit fails as well as an absent one. Fog, for
        // example, has to give 3 + 8192 = 8195 for the vertex key and leave the pixel key at 7.
        EXPECT_EQ(MakeVertexShaderKey(one, false), 3u | c.vertexBits) << c.name;
        EXPECT_EQ(MakePixelShaderKey(one, false), 7u | c.pixelBits) << c.name;
        c.set(all);
    }
    // Every switch on at once, alpha test too: the bits each stage never
    // carries stay clear.
    const std::uint32_t vertex = MakeVertexShaderKey(all, false);
    const std::uint32_t pixel = MakePixelShaderKey(all, true);
    // These masks are the switches with a 0 for the stage in the table. 15u << 9 takes in debug
    // and the light map next to it, and 7u << 13 takes in fog, skinning and the sky dome.
    const std::uint32_t neverVertex = (1u << 24) | (3u << 5) | (15u << 9) | (1u << 21);
    const std::uint32_t neverPixel = (1u << 8) | (7u << 13) | (1u << 19) | (1u << 23) | (1u << 25);
    EXPECT_EQ(vertex & neverVertex, 0u);
    EXPECT_EQ(pixel & neverPixel, 0u);
    // Bit 25 is the highest one in use, so a key fits in 26 bits.
    EXPECT_EQ(vertex >> 26, 0u);
    EXPECT_EQ(pixel >> 26, 0u);
}

TEST(ShaderVariantTest, HeaderLinesByteForByte)
{
    // Tabs, line order and the CR LF endings are all part of the expected text. Instancing and the
    // alpha test have no line here and show only as a define.
    const std::string zeros = "static int nShadowMode\t\t= 0;\r\n"
                              "static int nBumpMode\t\t= 0;\r\n"
                              "static int nSpecularMode\t= 0;\r\n"
                              "static int nFog\t\t\t\t= 0;\r\n"
                              "static int nLightMap\t\t= 0;\r\n"
                              "static int nZ\t\t\t\t= 0;\r\n"
                              "static int nLighting\t\t= 0;\r\n"
                              "static int nSoftFogEdge\t\t= 0;\r\n"
                              "static int TextureLapping\t= 0;\r\n"
                              "static int nTexture\t\t\t= 0;\r\n"
                              "static int nDebug\t\t\t= 0;\r\n"
                              "static int nVertexOperation\t= 0;\r\n"
                              "static int nEnvMapping\t\t= 0;\r\n"
                              "static int SkyDome\t\t\t= 0;\r\n"
                              "static int ZOffset\t\t\t= 0;\r\n"
                              "static int Grayscale\t\t\t= 0;\r\n"
                              "static int Edge\t\t\t\t= 0;\r\n";
    EXPECT_EQ(MakeVariantHeader(3), zeros);
    EXPECT_EQ(MakeVariantHeader(3 | kAlphaTestBit), zeros + "\r\n#define ALPHATEST\r\n");

    std::string softFogEdge = zeros;
    // 17 is the length of the text replaced: 12 letters, 2 tabs and "= 0". Soft fog edge shows
    // twice, as a variable and as a define.
    softFogEdge.replace(softFogEdge.find("nSoftFogEdge\t\t= 0"), 17, "nSoftFogEdge\t\t= 1");
    EXPECT_EQ(MakeVariantHeader(7 | (1u << 16)), softFogEdge + "\r\n#define SOFTFOGEDGE\r\n");

    // All three defines in their order; fields read their whole width.
    const std::string all = MakeVariantHeader(0x3FFFFFF);
    EXPECT_NE(all.find("nBumpMode\t\t= 3;"), std::string::npos);
    EXPECT_NE(all.find("nDebug\t\t\t= 7;"), std::string::npos);
    EXPECT_NE(all.find("TextureLapping\t= 3;"), std::string::npos);
    // The first double line break is the end of the last variable line followed by the blank line
    // before the first define. Adding 2 skips the former and keeps the latter.
    EXPECT_EQ(all.substr(all.find("\r\n\r\n") + 2),
              "\r\n#define ALPHATEST\r\n\r\n#define DRAWINSTANCING\r\n\r\n#define SOFTFOGEDGE\r\n");

    // A filter pixel key's number shows in the texture, lapping and lighting
    // lines (213 = 0xD5: bits 4, 6 and 7).
    const std::string filter = MakeVariantHeader(213);
    EXPECT_NE(filter.find("nTexture\t\t\t= 1;"), std::string::npos);
    EXPECT_NE(filter.find("TextureLapping\t= 2;"), std::string::npos);
    EXPECT_NE(filter.find("nLighting\t\t= 1;"), std::string::npos);
}

} // namespace
