// A script shows a CG in a part through "PartsEngine" in the real program,
// draws frames, and reads the pixels back.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosttest::Notice;
using hosttest::PrintPixel;

// The quadrants of the 64 x 48 CG, red, green, blue, alpha: top-left,
// top-right, bottom-left, bottom-right.
constexpr std::array<std::array<int, 4>, 4> kQuadrants = {{
    {200, 40, 30, 255},
    {30, 180, 60, 255},
    {20, 50, 220, 255},
    {240, 230, 20, 255},
}};
// One opaque colour for the whole covering picture, so whatever lies under it, part 10 at half
// alpha included, must not show through.
constexpr std::array<int, 4> kCover = {10, 10, 10, 255};

// Returns the encoded PNG as a byte string, either the four-colour picture or the plain cover.
// Both are made at the same size, so the second can hide the first completely.
std::string Picture(int width, int height, bool quadrants)
{
    auto* surface = new testsupport::CTestSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The index is row times two plus column, matching the order of the table: in the 64 x
            // 48 picture, x = 40 and y = 10 give 0 * 2 + 1 = 1, the top-right green.
            const auto& c = quadrants ? kQuadrants[std::size_t((y >= height / 2) * 2 + (x >= width / 2))] : kCover;
            std::uint8_t* p = surface->Pixel(x, y);
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>(c[std::size_t(i)]);
        }
    const cgtool::Bytes png = cgtool::WritePNG(surface, 6, 8);
    // The surface is given up only after the writer has read its pixels.
    surface->Release();
    return std::string(png.begin(), png.end());
}

// Captures the frame and prints the middle of each quadrant of the part at
// (100, 50) and a point outside it.
std::string Inspect(const std::string& step)
{
    std::string code = hosttest::DrawFrames(3);
    // Each capture goes into global 0 again, so a step's pixels must be printed before the next
    // step captures.
    code += " S_PUSH \"" + step + " captured %d\" PUSHGLOBALPAGE PUSH 0 REF CALLHLL \"SystemService\" "
            "\"CaptureFrame\" void S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
    // Each quadrant is 32 x 24, so the middles lie 16 or 48 right of x = 100 and 12 or 36 below y
    // = 50. The q numbers follow the order of the colour table.
    code += PrintPixel(step + " q0", 116, 62) + PrintPixel(step + " q1", 148, 62) + PrintPixel(step + " q2", 116, 86) +
            PrintPixel(step + " q3", 148, 86) + PrintPixel(step + " out", 400, 300);
    return code;
}

// The printed pixel's red, green, blue and alpha.
std::array<int, 4> Pixel(const std::string& output, const std::string& label)
{
    const std::vector<std::string> lines = hosttest::LinesStartingWith(output, "");
    for (const std::string& line : lines) {
        const std::size_t at = line.find(label + " ");
        if (at == std::string::npos || line.find("captured") != std::string::npos)
            continue;
        // An opaque pixel has its top bit set and reads as a negative signed number: red 200,
        // green 40, blue 30, alpha 255 is -14800696. Parsing wide and then casting brings back the
        // four bytes.
        const std::uint32_t value =
            static_cast<std::uint32_t>(std::strtoll(line.c_str() + at + label.size() + 1, nullptr, 10));
        return {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)};
    }
    // A missing pixel fails the test without ending it; the zeros returned let the other
    // comparisons still report.
    ADD_FAILURE() << "no pixel " << label << " in\n" << output;
    return {};
}

void ExpectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const std::string& what)
{
    // Alpha is left out of the comparison, and one step of difference per channel is allowed for
    // rounding in the blend.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << what << " channel " << i;
}

TEST(PartsScript, AScriptShowsACGInAPartAndTheFrameHoldsIt)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("Parts");
    std::vector<std::uint8_t> archive;
    std::string error;
    const std::string quad = Picture(64, 48, true);
    const std::string cover = Picture(64, 48, false);
    // The archive entries carry an extension, while the script names the pictures without it.
    ASSERT_TRUE(obkpack::BuildOBKImage({{"quad.png", {quad.begin(), quad.end()}},
                                        {"cover.png", {cover.begin(), cover.end()}}},
                                       {}, archive, error))
        << error;
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    // This array is global 0, the one the captures are written to.
    program.tables = "globals { array<int> pixels }";
    std::string code = R"(main:
 S_PUSH "shown %d" PUSH 10 S_PUSH "quad" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 PUSH 10 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
)";
    code += Inspect("plain");
    // Part 10 keeps this alpha for the rest of the script.
    code += " PUSH 10 PUSH 128 CALLHLL \"PartsEngine\" \"SetPartsAlpha\" void\n";
    code += Inspect("half");
    // Part 20 gets the same position and size as part 10, so all four sampled points fall inside
    // the cover.
    code += R"( PUSH 0 CALLHLL "PartsEngine" "CreateLayer" void POP
 PUSH 20 S_PUSH "cover" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
 PUSH 20 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
)";
    code += Inspect("covered");
    code += R"( S_PUSH "thumbnail %d" S_PUSH "thumb.qnt" PUSH 64 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"shown 1", "plain captured 1", "half captured 1", "covered captured 1", "thumbnail 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;

    // The background is measured rather than assumed, and serves as the other half of the expected
    // blend.
    const std::array<int, 4> clear = Pixel(output, "plain out");
    for (int q = 0; q < 4; ++q) {
        const std::string name = "q" + std::to_string(q);
        ExpectNear(Pixel(output, "plain " + name), kQuadrants[std::size_t(q)], "plain " + name);
        std::array<int, 4> half{};
        // The weights 128 and 127 add up to 255. Red 200 over a background of 0 gives 25600 / 255,
        // cut down to 100.
        for (std::size_t i = 0; i < 3; ++i)
            half[i] = (kQuadrants[std::size_t(q)][i] * 128 + clear[i] * 127) / 255;
        ExpectNear(Pixel(output, "half " + name), half, "half " + name);
        ExpectNear(Pixel(output, "covered " + name), kCover, "covered " + name);
    }
    ExpectNear(Pixel(output, "half out"), clear, "outside");

    // The thumbnail of the 16:9 view, 64 wide.
    const std::string thumbnail = game.Folder().ReadHostFile("game/thumb.qnt");
    // The decoder runs in the test's own process, after the game has ended; the teardown below
    // goes in the reverse order.
    CreateSurfaceFactory();
    CreateDecodeCG();
    IDecodeCG2* decoder = GetDecodeCG();
    ICGSurface* picture = decoder->Decode(thumbnail.data(), static_cast<int>(thumbnail.size()));
    // A failed decode is only recorded here, so the releases below still run.
    EXPECT_NE(picture, nullptr);
    if (picture) {
        EXPECT_EQ(picture->GetWidth(), 64);
        // 64 * 9 / 16 = 36.
        EXPECT_EQ(picture->GetHeight(), 36);
        picture->Release();
    }
    decoder->Release();
    DestroyDecodeCG();
    DestroySurfaceFactory();
}

} // namespace
