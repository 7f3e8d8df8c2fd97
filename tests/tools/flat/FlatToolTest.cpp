/*
 * Builds a flat file from a text description with the merel-flat tool, dumps it, and compares the
 * dump with text worked out here. The FlatTool fixture adds a temporary folder to CFlatTest and
 * captures the tool's output and errors there. The built file is also loaded with the engine's
 * reader, which supplies the information text at the end of the dump. A second test covers the
 * exit status of failed runs and the help text.
 */
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatTexts.h"
#include "tests/parts/flat/FlatTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tools/audio/AudioWriter.h"
#include "tools/flat/FlatFieldTable.h"

#include <gtest/gtest.h>

namespace {

using namespace flattest;

class FlatTool : public CFlatTest {
protected:
    int Run(const std::vector<std::string>& arguments)
    {
        return testsupport::RunTool("merel-flat", arguments, temp.HostPath("out"), temp.HostPath("err"));
    }
    std::string Output() const { return temp.ReadHostFile("out"); }
    std::string Errors() const { return temp.ReadHostFile("err"); }
    void WriteFile(const std::string& name, const Bytes& bytes) const
    {
        temp.WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }

    testsupport::CTempFolder temp;
};

// Every entry type, both header values and every kind of layer.
const char kDescription[] = R"(// The tool's round trip.
Flat
* Version = 15
* Scrambled = 1
* FramesPerSecond = 30
* ViewWidth = 640
* ViewHeight = 480
* CameraDistance = 2.0
* ViewWidthInMetres = 4.0
* Textures (string Name, string File, int Mipmap)
{
	"bg", "bg.png", 1;
	"glow", "glow.png", 0;
}
* Sounds (string Name, string File)
{
	"click", "click.wav";
	"theme", "theme.ogg";
}
* StopMotions (string Name, string CG, int FramesPerPicture, int PlayMode)
{
	"walk", "bg", 2, 1;
}
* Others (string Name, int Type, int Size)
{
	"note", 3, 8;
}
* Atlases
** sheet
*** Image = "sheet.png"
*** Pieces (string Name, int X, int Y, int Width, int Height)
{
	"a", 0, 0, 4, 4;
	"b", 4, 0, 4, 4;
}
* Emitters
** spark
*** Item = "walk"
*** ParticleCount = 10
*** Life = 5
*** ScaleStart = 1.5
*** Gravity = 1
* TimeLines
** Main
*** bg
**** Kind = "graphic"
**** Item = "bg"
**** Count = 5
**** Tween = 1
**** Keys (int Frame, float PositionX, int Alpha)
{
	0, 0.0, 255;
	4, 40.0, 55;
}
*** se
**** Kind = "sound"
**** Item = "click"
**** Count = 10
**** Frames = [0, 6]
*** control
**** Kind = "script"
**** Count = 10
**** Keys (int Frame, int Jump, int Stop, string Text)
{
	9, 2, 0, "loop";
}
** ripple
*** p
**** Kind = 3
**** Item = "spark"
**** First = 2
**** Count = 3
**** Keys (int Frame, float ScaleX)
{
	2, 2.0;
	3, 3.0;
	3, 4.0;
}
)";

TEST_F(FlatTool, BuildThenDumpRoundTrips)
{
    // The description names its files without a folder, so they are put beside it before the
    // build.
    WriteFile("bg.png", Png(8, 8));
    WriteFile("glow.png", Png(4, 2, true));
    WriteFile("sheet.png", Png(8, 4));
    const audio::SPcm tone = audio::MakeTone(440.0, 0.5, 2205, 22050, 1, 16);
    const Bytes wav = audio::MakeWav(tone);
    Bytes ogg;
    std::string error;
    ASSERT_TRUE(audio::EncodeVorbis(tone, 0.3f, ogg, error)) << error;
    WriteFile("click.wav", wav);
    WriteFile("theme.ogg", ogg);
    temp.WriteHostFile("flat.txtex", kDescription);

    ASSERT_EQ(Run({"build", temp.HostPath("flat.txtex"), temp.HostPath("out.flat")}), 0) << Errors();
    ASSERT_EQ(Run({"dump", temp.HostPath("out.flat")}), 0) << Errors();

    // Only the values the description sets are changed here; the others keep their defaults. The
    // loop then writes a line for each field in the tool's own table, so a field added there is
    // expected here too.
    partsengine::SFlatEmitterValues spark;
    spark.particleItem = "walk";
    spark.particleCount = 10;
    spark.life = 5;
    spark.scale.start = 1.5f;
    spark.gravity = true;
    std::string emitter;
    for (const auto& field : flattool::EmitterFields())
        emitter += "  " + std::string(field.name) + " = " + field.Format(spark) + "\n";
    const std::string file = temp.ReadHostFile("out.flat");
    const FlatRef flat = Load(Bytes(file.begin(), file.end()));
    // The expected text below calls flat->GetInformation(), so a failed load must end the test
    // first.
    ASSERT_TRUE(flat);
    // Layer "bg" has keys at frames 0 and 4 with Tween on, so each frame between moves on by a
    // quarter: PositionX by 40 / 4 = 10 and Alpha by (55 - 255) / 4 = -50, giving 10 and 205 at
    // frame 1. In "ripple" the layer covers frames 2 to 4; frame 3 has two keys, and frame 4,
    // which has none, repeats both. End frames are the last covered ones: 0 + 10 - 1 = 9 and 2 + 3
    // - 1 = 4. The root sound layer is not in the description; the build adds it to "Main".
    const std::string expected =
        "header: version 15, 30 fps, view 640 x 480, camera 2 m, view width 4 m, part 640 x 480, scrambled 1\n"
        "texture \"bg\": 8 x 8, alpha 0, mipmap 1\n"
        "texture \"glow\": 4 x 2, alpha 1, mipmap 0\n"
        "atlas piece \"a\": 0 0 4 4 of a 8 x 4 picture\n"
        "atlas piece \"b\": 4 0 4 4 of a 8 x 4 picture\n"
        "sound \"click\": " + std::to_string(wav.size()) + " bytes\n"
        "sound \"theme\": " + std::to_string(ogg.size()) + " bytes\n"
        "stop motion \"walk\": cg \"bg\", 2 frames a picture, play mode 1\n"
        "emitter \"spark\":\n" + emitter +
        "time line \"Main\": end frame 9\n"
        "  layer \"bg\" kind 3 item \"bg\" frames 0 + 5\n"
        "    frame 0: default\n"
        "    frame 1: PositionX=10 Alpha=205\n"
        "    frame 2: PositionX=20 Alpha=155\n"
        "    frame 3: PositionX=30 Alpha=105\n"
        "    frame 4: PositionX=40 Alpha=55\n"
        "  layer \"se\" kind 4 item \"click\" frames 0 + 10\n"
        "    sound at 0\n"
        "    sound at 6\n"
        "  layer \"control\" kind 5 item \"\" frames 0 + 10\n"
        "    script at 9: jump 2 stop 0 text \"loop\"\n"
        "  layer \"" + std::string(partsengine::texts::kRootSoundLayer) + "\" kind 4 item \"\" frames 0 + 1\n"
        "    sound at 0\n"
        "time line \"ripple\": end frame 4\n"
        "  layer \"p\" kind 3 item \"spark\" frames 2 + 3\n"
        "    frame 2: ScaleX=2\n"
        "    frame 3: ScaleX=3\n"
        "    frame 3: ScaleX=4\n"
        "    frame 4: ScaleX=3\n"
        "    frame 4: ScaleX=4\n"
        "information:\n" + flat->GetInformation();
    // The comparison is exact, so it also shows that "note" gets no line in the dump.
    EXPECT_EQ(Output(), expected);
    // The unknown entry loads and is left alone.
    EXPECT_FALSE(flat->ExistsCG("note"));
    EXPECT_FALSE(flat->GetSound("note"));
}

TEST_F(FlatTool, Failures)
{
    temp.WriteHostFile("missing.txtex", "Flat\n* Textures (string Name, string File)\n{\n\t\"a\", \"nowhere.png\";\n}\n");
    EXPECT_EQ(Run({"build", temp.HostPath("missing.txtex"), temp.HostPath("x.flat")}), 1);
    // The report must name the picture that could not be found, not just fail.
    EXPECT_NE(Errors().find("nowhere.png"), std::string::npos) << Errors();
    // This text is well formed but has no Flat tree; the next one cannot be parsed.
    temp.WriteHostFile("other.txtex", "NotFlat = 1\n");
    EXPECT_EQ(Run({"build", temp.HostPath("other.txtex"), temp.HostPath("x.flat")}), 1);
    temp.WriteHostFile("bad.txtex", "Flat\n* a = ]\n");
    EXPECT_EQ(Run({"build", temp.HostPath("bad.txtex"), temp.HostPath("x.flat")}), 1);
    // The length of 8 keeps the NUL bytes; the file ends right after the tag and one number.
    temp.WriteHostFile("damaged.flat", std::string("FLAT\x40\0\0\0", 8));
    EXPECT_EQ(Run({"dump", temp.HostPath("damaged.flat")}), 1);
    EXPECT_EQ(Run({"dump", temp.HostPath("absent.flat")}), 1);
    EXPECT_EQ(Run({"frobnicate"}), 2);
    // Help counts as success and goes to the normal output, with field names such as MaskImage in
    // it.
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(Output().find("MaskImage"), std::string::npos);
}

} // namespace
