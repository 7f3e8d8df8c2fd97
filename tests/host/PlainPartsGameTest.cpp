// A script of the real program fills plain parts with every kind of state
// it can draw without a 3-D engine: a gauge, a numeral cut from a strip of
// glyphs, a construction program, a red text and a movie sought to its
// second picture. The captured frame shows each where the script put it.

#include "tests/host/FrameScript.h"
#include "tests/host/GameArchive.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"
#include "tests/support/TestSurface.h"
#include "tools/apeg/ApegWriter.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using hosttest::ExpectColour;
using hosttest::Notice;
using hosttest::PrintedNumber;
using hosttest::SRgb;

// A PNG of columns side by side, each of its width and colour, opaque.
std::vector<std::uint8_t> Columns(const std::vector<std::pair<int, SRgb>>& columns, int height)
{
    int width = 0;
    for (const auto& column : columns)
        width += column.first;
    auto* surface = new testsupport::CTestSurface(width, height);
    // x is the left edge of the column being filled. For the numeral strip, twelve columns of 10,
    // it runs 0, 10, up to 110 in an image 120 wide, so glyph i covers x from 10 x i to 10 x i +
    // 9.
    int x = 0;
    for (const auto& [columnWidth, colour] : columns) {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < columnWidth; ++i) {
                std::uint8_t* p = surface->Pixel(x + i, y);
                p[0] = std::uint8_t(colour.r), p[1] = std::uint8_t(colour.g), p[2] = std::uint8_t(colour.b), p[3] = 255;
            }
        x += columnWidth;
    }
    // The PNG is encoded from the surface's pixels, so Release has to come after it.
    const cgtool::Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return {png.begin(), png.end()};
}

// None of these colours, nor a glyph's, passes the red ink test of kCountInk: the glyphs reach a
// red of 220 but have a green of 100, and the first picture has green and blue of 250. A new
// colour must keep to this, or the count outside the text's box is no longer 0.
constexpr SRgb kGauge{40, 200, 40};
constexpr SRgb kFill{30, 60, 220};
constexpr SRgb kFirstPicture{250, 250, 250};
constexpr SRgb kSecondPicture{0, 200, 200};
// Glyph i of the numeral strip: ten pixels wide, blue with a red of i x 20.
SRgb Glyph(int i) { return {i * 20, 100, 200}; }

// Two pictures of one colour each, a second apiece, no sound.
std::string Clip()
{
    apegtool::SClipSettings settings;
    // At one picture a second, picture 1 begins at 1000 ms, which is where the script seeks.
    settings.framesPerSecond = 1;
    apegtool::CClipEncoder encoder(32, 16, settings);
    encoder.Encode(2, [](int i) {
        const SRgb colour = i == 0 ? kFirstPicture : kSecondPicture;
        std::vector<std::uint8_t> rgb;
        for (int p = 0; p < 32 * 16; ++p)
            rgb.insert(rgb.end(), {std::uint8_t(colour.r), std::uint8_t(colour.g), std::uint8_t(colour.b)});
        return apegtool::FromRgb(rgb, 32, 16);
    });
    const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(encoder.GetFile());
    return {bytes.begin(), bytes.end()};
}

// Sets element `index` of the int array in global 1.
std::string Command(int index, int value)
{
    // The POP drops the value ASSIGN leaves on the stack. Command(10, 64) stores 64 in element 10;
    // the leading space and closing newline let the pieces be joined into one script.
    return " PUSHGLOBALPAGE PUSH 1 REF PUSH " + std::to_string(index) + " PUSH " + std::to_string(value) +
           " ASSIGN POP\n";
}

std::string AddCommand()
{
    // The call passes the arrays as the script has left them at that point, so the Command lines
    // for a step must stand before its AddCommand.
    return " PUSH 12 PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 2 REF PUSHGLOBALPAGE PUSH 3 REF PUSH 1"
           " CALLHLL \"PartsEngine\" \"AddPartsConstructionProcess\" void\n";
}

// Counts the captured pixels of red ink (red above 96, green and blue below
// 64) inside and outside the text part's box, and prints both.
constexpr const char kCountInk[] = R"( PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
ink_loop:
 PUSHLOCALPAGE PUSH 0 REF
 CALLHLL "SystemService" "GetViewWidth" void CALLHLL "SystemService" "GetViewHeight" void MUL LT
 JUMP_IF_ZERO ink_done
 PUSHLOCALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF REF ASSIGN POP
 PUSHLOCALPAGE PUSH 1 REF PUSH 255 AND PUSH 96 GT
 PUSHLOCALPAGE PUSH 1 REF PUSH 8 RSHIFT PUSH 255 AND PUSH 64 LT AND
 PUSHLOCALPAGE PUSH 1 REF PUSH 16 RSHIFT PUSH 255 AND PUSH 64 LT AND
 JUMP_IF_ZERO ink_next
 PUSHLOCALPAGE PUSH 2 PUSHLOCALPAGE PUSH 0 REF CALLHLL "SystemService" "GetViewWidth" void MOD ASSIGN POP
 PUSHLOCALPAGE PUSH 3 PUSHLOCALPAGE PUSH 0 REF CALLHLL "SystemService" "GetViewWidth" void DIV ASSIGN POP
 PUSHLOCALPAGE PUSH 2 REF PUSH 20 GTE
 PUSHLOCALPAGE PUSH 2 REF PUSH 20 PUSH 13 PUSH 1 CALLHLL "PartsEngine" "GetPartsWidth" void PLUS LT AND
 PUSHLOCALPAGE PUSH 3 REF PUSH 120 GTE AND
 PUSHLOCALPAGE PUSH 3 REF PUSH 120 PUSH 13 PUSH 1 CALLHLL "PartsEngine" "GetPartsHeight" void PLUS LT AND
 JUMP_IF_ZERO ink_outside
 PUSHLOCALPAGE PUSH 4 INC
 JUMP ink_next
ink_outside:
 PUSHLOCALPAGE PUSH 5 INC
ink_next:
 PUSHLOCALPAGE PUSH 0 INC
 JUMP ink_loop
ink_done:
 S_PUSH "ink inside %d" PUSHLOCALPAGE PUSH 4 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "ink outside %d" PUSHLOCALPAGE PUSH 5 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";

TEST(PlainPartsGame, EveryKindOfStateDrawsWhereTheScriptPutIt)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("PlainParts");
    std::vector<std::pair<int, SRgb>> glyphs;
    // The glyph count and width must agree with the twelve widths of 10 that the script hands to
    // SetPartsNumeralLinkedCG. The reds run from 0 to 220, so each still fits a byte.
    for (int i = 0; i < 12; ++i)
        glyphs.push_back({10, Glyph(i)});
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(
        {{"gauge.png", Columns({{100, kGauge}}, 20)}, {"digits.png", Columns(glyphs, 16)}}, {}, archive, error))
        << error;
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));
    // MakeHostFolder takes a path that includes "game", while WriteGameFile starts inside that
    // folder; both lead to the same Movie folder.
    game.Folder().MakeHostFolder("game/Movie");
    game.WriteGameFile("Movie/Clip.apg", Clip());

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService", "Array")";
    // The script reaches globals by position: 0 is the captured frame, 1 to 3 are the arrays
    // AddCommand passes. Reordering them breaks Command, AddCommand, the capture and kCountInk.
    program.tables = "globals { array<int> shot, array<int> command, array<float> weights, array<string> texts }";
    // kCountInk uses these by position, 0 to 5. It resets only i, and counts inside and outside up
    // from the value they start with.
    program.mainLocals = "int i, int pixel, int x, int y, int inside, int outside";
    // The gauge, 100 wide at x 20, is set to 50 of 100, so it should fill x 20 to 69 and leave 70
    // to 119 empty. The arrays get their sizes here, before any Command writes to an element:
    // index 14 is the highest used, within the 32.
    std::string code = R"(main:
 PUSH 10 S_PUSH "gauge" PUSH 1 CALLHLL "PartsEngine" "SetPartsHGaugeCG" void POP
 PUSH 10 F_PUSH 20.0 F_PUSH 20.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 10 F_PUSH 50.0 F_PUSH 100.0 PUSH 1 CALLHLL "PartsEngine" "SetPartsHGaugeRate" void POP
 PUSH 11 S_PUSH "digits" PUSH 10 PUSH 10 PUSH 10 PUSH 10 PUSH 10 PUSH 10
 PUSH 10 PUSH 10 PUSH 10 PUSH 10 PUSH 10 PUSH 10 PUSH 1
 CALLHLL "PartsEngine" "SetPartsNumeralLinkedCG" void POP
 PUSH 11 PUSH 42 PUSH 1 CALLHLL "PartsEngine" "SetPartsNumeralValue" void POP
 PUSH 11 F_PUSH 20.0 F_PUSH 60.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSHGLOBALPAGE PUSH 1 REF PUSH 32 CALLHLL "Array" "Resize" int
 PUSHGLOBALPAGE PUSH 2 REF PUSH 2 CALLHLL "Array" "Resize" float
 PUSHGLOBALPAGE PUSH 3 REF PUSH 2 CALLHLL "Array" "Resize" string
)";
    code += Command(10, 64) + Command(11, 32) + AddCommand();
    // Elements 10 and 11 are not set again, so the script leaves 64 and 32 in them for this second
    // step too.
    code += Command(0, 3) + Command(12, kFill.r) + Command(13, kFill.g) + Command(14, kFill.b) + AddCommand();
    // The format string is pushed before the call, so that the call's result lies on top of it for
    // S_MOD to fill in. Both "built" and "opened" are printed this way and must read 1.
    code += R"( S_PUSH "built %d" PUSH 12 PUSH 1 CALLHLL "PartsEngine" "BuildPartsConstruction" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 PUSH 12 F_PUSH 200.0 F_PUSH 20.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 13 S_PUSH "AB" PUSH 1 CALLHLL "PartsEngine" "SetPartsText" void POP
 PUSH 13 PUSH 32 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontSize" void POP
 PUSH 13 PUSH 255 PUSH 0 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontColor" void POP
 PUSH 13 F_PUSH 20.0 F_PUSH 120.0 CALLHLL "PartsEngine" "SetPartsPos" void
 S_PUSH "opened %d" PUSH 14 S_PUSH "Movie\\Clip.apg" PUSH 0 PUSH 0 PUSH 0 PUSH 0 PUSH 0 PUSH 1
 CALLHLL "PartsEngine" "OpenPartsMovie" void S_MOD 2 CALLHLL "system" "Error" string DeletePage
 PUSH 14 PUSH 1000 PUSH 1 CALLHLL "PartsEngine" "SeekPartsMovie" void
 PUSH 14 F_PUSH 200.0 F_PUSH 120.0 CALLHLL "PartsEngine" "SetPartsPos" void
)";
    // The frames are drawn after all parts are set up and before the capture, so the capture has
    // them in it.
    code += hosttest::DrawFrames(3);
    code += R"( S_PUSH "captured %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    // Each probe lies well inside its target, away from the edges: 45 in the filled half of the
    // gauge, 95 in the empty one.
    code += hosttest::PrintPixel("gauge-left", 45, 30) + hosttest::PrintPixel("gauge-right", 95, 30);
    // The value 42 starts at x 20 in glyphs 10 wide, so the 4 covers 20 to 29 and the 2 covers 30
    // to 39.
    code += hosttest::PrintPixel("digit-4", 25, 68) + hosttest::PrintPixel("digit-2", 35, 68);
    // The movie is 32 x 16 at (200, 120), so (216, 128) is its middle.
    code += hosttest::PrintPixel("fill", 230, 36) + hosttest::PrintPixel("movie", 216, 128);
    // The loop asks for the size of part 13 as it goes, so the text part must still exist here.
    code += kCountInk;
    code += R"( CALLHLL "system" "GetSaveFolderName" void S_PUSH "\\PlainParts.bmp" S_ADD
 PUSH 0 PUSH 0 PUSH 320 PUSH 200 CALLHLL "SystemService" "SaveScreenshot" void POP
)";
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    // These three tell a step that failed outright from one that drew the wrong colour.
    for (const char* line : {"built 1", "opened 1", "captured 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    ExpectColour(output, "gauge-left", kGauge);
    ExpectColour(output, "gauge-right", {0, 0, 0});
    ExpectColour(output, "digit-4", Glyph(4));
    ExpectColour(output, "digit-2", Glyph(2));
    ExpectColour(output, "fill", kFill);
    ExpectColour(output, "movie", kSecondPicture, 12);
    // The box comes from the part's own reported size, so the test holds whatever size the font
    // gives "AB".
    EXPECT_GT(PrintedNumber(output, "ink inside"), 20) << "the red text shows";
    EXPECT_EQ(PrintedNumber(output, "ink outside"), 0) << "and nothing of it outside its box";
    EXPECT_TRUE(hosttest::KeepAsPng(hosttest::FindBitmapFile(game.Folder().HostPath("home"), "PlainParts.bmp"),
                                    "PlainParts"));
}

} // namespace
