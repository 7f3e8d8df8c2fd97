// A script of the real program shows a Flat from the game's Flat archive
// in a plain part, stopped, seeks its second frame and reads the frame's
// pixels back.

#include "parts/flat/FlatFormat.h"
#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosttest::Notice;
using hosttest::PrintedNumber;

struct SRgb {
    int r, g, b;
};
constexpr SRgb kFirst{220, 40, 40};
constexpr SRgb kSecond{40, 90, 230};

flattool::Bytes Solid(const SRgb& c, int width, int height)
{
    auto* surface = new testsupport::CTestSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->Pixel(x, y);
            p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
        }
    flattool::Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

// Two frames of a 64 x 64 Flat, each filled by a picture of its own colour.
flattool::Bytes TwoColourFlat()
{
    flattool::SHeader header;
    header.framesPerSecond = 30;
    header.viewWidth = header.partWidth = 64;
    header.viewHeight = header.partHeight = 64;
    flattool::CFlatWriter writer;
    writer.Header(header);
    writer.Library({flattool::TextureEntry("first", Solid(kFirst, 64, 64)),
                    flattool::TextureEntry("second", Solid(kSecond, 64, 64))});
    flattool::STimeLine main;
    for (int frame = 0; frame < 2; ++frame)
        main.layers.push_back({frame ? "b" : "a", frame ? "second" : "first", partsengine::flatformat::kLayerGraphic,
                               frame, 1, {{partsengine::CFlatKeyDataGraphic()}}, {}, {}});
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

TEST(FlatGame, AStoppedFlatSoughtToItsSecondFrameShowsIt)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("FlatGame");
    flattool::Bytes flat = TwoColourFlat();
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage({{"two", {flat.begin(), flat.end()}}}, {}, archive, error)) << error;
    game.WriteGameFile("codeFlat.obk", std::string(archive.begin(), archive.end()));

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot }";
    // The part stands at the origin: the Flat covers the view's top left
    // 64 x 64 pixels.
    std::string code = R"(main:
 S_PUSH "loaded %d" PUSH 20 S_PUSH "two" PUSH 1 CALLHLL "PartsEngine" "LoadPartsFlatStopped" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    // The first step of a Flat just shown only shows its first frame.
    code += hosttest::DrawFrames(1);
    code += R"( S_PUSH "sought %d" PUSH 20 PUSH 1 PUSH 1 CALLHLL "PartsEngine" "SeekPartsFlatFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::DrawFrames(3);
    code += R"( S_PUSH "frame %d" PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "stopped %d" PUSH 20 PUSH 1 CALLHLL "PartsEngine" "IsPartsFlatStopped" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "captured %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::PrintPixel("inside", 32, 32) + hosttest::PrintPixel("outside", 80, 32);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"loaded 1", "sought 1", "frame 1", "stopped 1", "captured 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    const std::int64_t pixel = PrintedNumber(output, "inside");
    const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16 & 0xFF);
    EXPECT_NEAR(r, kSecond.r, 2) << output;
    EXPECT_NEAR(g, kSecond.g, 2);
    EXPECT_NEAR(b, kSecond.b, 2);
    EXPECT_EQ(PrintedNumber(output, "outside") & 0xFFFFFF, 0) << output;
}

} // namespace
