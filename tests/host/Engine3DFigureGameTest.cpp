// A script of the real program shows a boned, textured figure from the
// game's 3-D archive in a 3-D layer part: it loads the figure and its
// motion, poses it, runs frames and captures them; every capture is
// compared with a CPU reference of the layer's frame. The same frame comes
// back after a suspend and resume, after a parts-state round trip and in a
// second run; damaged models are reported while the figure still draws.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/graphics/FrameCompare.h"
#include "tests/support/FigureModel.h"
#include "tests/support/FrameReference.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace figure = testsupport::figure;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kTolerance = 2;

const testsupport::SLayerCamera kCamera{{0.0f, 0.9f, -7.0f}, 0.0f, 0.0f, kWidth, kHeight, 1.0f, 50.0f, 60.0f};

// Globals: 0 the capture, 1 the layer, 2 the figure, 3-4 a screen point,
// 5-6 loop counters, 7 the parts state, 8 the histogram, 9 unused, 10-12
// more instances.
const std::string kLayer = " PUSHGLOBALPAGE PUSH 1 REF";
const std::string kGlobals = "globals { array<int> capture, int layer, int figure, int sx, int sy, int row, int column, "
                             "array<int> state, array<int> histogram, int unused, int other1, int other2, int other3 }";

std::string Global(int number)
{
    return " PUSHGLOBALPAGE PUSH " + std::to_string(number);
}

std::string Vuza(const std::string& function, const std::string& arguments)
{
    return kLayer + arguments + " CALLHLL \"VuzaEngine\" \"" + function + "\" void";
}

// The instance number in the global; global 2 holds the figure.
std::string Instance(int global = 2)
{
    return Global(global) + " REF";
}

std::string Float(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, " F_PUSH %.6f", double(value));
    return text;
}

std::string Quoted(std::string name)
{
    // The assembler's strings escape their backslashes.
    for (std::size_t at = 0; (at = name.find('\\', at)) != std::string::npos; at += 2)
        name.insert(at, "\\");
    return " S_PUSH \"" + name + "\"";
}

std::string Print(const std::string& label, const std::string& value, int type)
{
    return " S_PUSH \"" + label + "\"" + value + " S_MOD " + std::to_string(type) +
           " CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// The parts updated, the models built and the frame drawn, count times.
std::string Frames(int count)
{
    std::string code;
    for (int i = 0; i < count; ++i)
        code += R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 CALLHLL "ZudodoModelEngine" "UpdateModels" void POP
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "SystemService" "DrawFrame" void POP
)";
    return code;
}

// Frames until the layer has loaded everything.
std::string WaitForLayer(const std::string& label)
{
    return label + ":\n" + Vuza("IsLayerLoading", "") + " JUMP_IF_ZERO " + label + "_done\n" + Frames(1) + " JUMP " +
           label + "\n" + label + "_done:\n";
}

// A layer part of the viewport's size, drawing at mode 1, with the camera.
std::string MakeLayer(bool threadLoading)
{
    std::string code = R"( PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 1 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    code += Print("mode %d", Vuza("SetLayerDrawMode", " PUSH 1"), 48);
    code += Vuza("SetViewport", " PUSH 0 PUSH 0 PUSH " + std::to_string(kWidth) + " PUSH " + std::to_string(kHeight)) +
            " POP\n";
    code += Vuza("SetCameraProjection", Float(float(kWidth)) + Float(float(kHeight)) + Float(kCamera.nearClip) +
                                            Float(kCamera.farClip) + Float(kCamera.fieldOfView)) +
            " POP\n";
    code += Vuza("SetCameraPosition", Float(kCamera.position.x) + Float(kCamera.position.y) +
                                          Float(kCamera.position.z)) +
            " POP\n";
    code += Vuza("SetLayerThreadLoading", threadLoading ? " PUSH 1" : " PUSH 0") + " POP\n";
    return code;
}

// A kind-2 instance in the global loading the model.
std::string AddInstance(int global, const std::string& model)
{
    std::string code = Global(global) + Vuza("CreateInstance", "") + " ASSIGN POP\n";
    code += Vuza("SetInstanceKind", Instance(global) + " PUSH 2") + " POP\n";
    code += Print("queued %d", Vuza("LoadInstance", Instance(global) + Quoted(model)), 48);
    return code;
}

// The figure's motion, stopped at the frame.
std::string Pose(float frame)
{
    std::string code = Vuza("SetInstanceMotionState", Instance() + " PUSH 0") + " POP\n";
    code += Vuza("SetInstanceMotionFrame", Instance() + Float(frame)) + " POP\n";
    return code;
}

// The frame captured, the pixels at the points printed with where 222
// puts them as "<label> point <i> <x> <y> <pixel>", and the viewport's rows
// as "<label> row <y> <pixel>...".
std::string Capture(const std::string& label, const std::vector<math3d::S3D>& points)
{
    std::string code = Print(label + " captured %d", Global(0) + R"( REF CALLHLL "SystemService" "CaptureFrame" void)", 48);
    const std::string pixel = Global(0) + " REF" + Global(4) + R"( REF CALLHLL "SystemService" "GetViewWidth" void MUL)" +
                              Global(3) + " REF PLUS REF S_MOD 2";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const math3d::S3D& p = points[i];
        code += Vuza("GetScreenPosition", Float(p.x) + Float(p.y) + Float(p.z) + Global(3) + Global(4)) + " POP\n";
        code += " S_PUSH \"" + label + " point " + std::to_string(i) + " %d %d %d\"" + Global(3) + " REF S_MOD 2" +
                Global(4) + " REF S_MOD 2" + pixel + " CALLHLL \"system\" \"Error\" string DeletePage\n";
    }
    const std::string loop = label + "_rows";
    code += Global(5) + " PUSH 0 ASSIGN POP\n" + loop + ":\n" + Global(5) + " REF PUSH " + std::to_string(kHeight) +
            " LT JUMP_IF_ZERO " + loop + "_done\n";
    code += " S_PUSH \"" + label + " row %d\"" + Global(5) + " REF S_MOD 2\n";
    code += Global(6) + " PUSH 0 ASSIGN POP\n" + loop + "_columns:\n" + Global(6) + " REF PUSH " +
            std::to_string(kWidth) + " LT JUMP_IF_ZERO " + loop + "_columns_done\n";
    code += " S_PUSH \" %d\"" + Global(0) + " REF" + Global(5) +
            R"( REF CALLHLL "SystemService" "GetViewWidth" void MUL)" + Global(6) + " REF PLUS REF S_MOD 2 S_ADD\n";
    code += Global(6) + " INC\n JUMP " + loop + "_columns\n" + loop + "_columns_done:\n";
    code += " CALLHLL \"system\" \"Error\" string DeletePage\n" + Global(5) + " INC\n JUMP " + loop + "\n" + loop +
            "_done:\n";
    return code;
}

// A captured pixel (red, green, blue, alpha in memory) as 0xRRGGBB.
std::uint32_t Rgb(std::uint32_t captured)
{
    return (captured & 0xFFu) << 16 | (captured & 0xFF00u) | (captured >> 16 & 0xFFu);
}

struct SPrintedPoint {
    int x = -1;
    int y = -1;
    std::uint32_t pixel = 0;
};

// The capture's rows as an RGBA surface (the capture's alpha is not
// compared), and its printed points.
struct SCapture {
    std::unique_ptr<testsupport::CTestSurface> frame;
    std::vector<std::string> rows;
    std::vector<SPrintedPoint> points;
};

SCapture ReadCapture(const std::string& output, const std::string& label)
{
    SCapture capture;
    capture.frame = std::make_unique<testsupport::CTestSurface>(kWidth, kHeight);
    int rows = 0;
    for (const std::string& line : hosttest::LinesStartingWith(output, label + " row ")) {
        std::istringstream in(line.substr(label.size() + 5));
        int y = -1;
        in >> y;
        if (y < 0 || y >= kHeight)
            continue;
        capture.rows.push_back(line);
        ++rows;
        for (int x = 0; x < kWidth; ++x) {
            long long value = 0;
            in >> value;
            std::uint8_t* p = capture.frame->Pixel(x, y);
            p[0] = std::uint8_t(value);
            p[1] = std::uint8_t(value >> 8);
            p[2] = std::uint8_t(value >> 16);
            p[3] = 255;
        }
    }
    EXPECT_EQ(rows, kHeight) << label;
    for (const std::string& line : hosttest::LinesStartingWith(output, label + " point ")) {
        std::istringstream in(line.substr(label.size() + 7));
        int index = 0;
        long long pixel = 0;
        SPrintedPoint point;
        in >> index >> point.x >> point.y >> pixel;
        point.pixel = Rgb(std::uint32_t(pixel));
        capture.points.push_back(point);
    }
    return capture;
}

// The figure's reference frame at a frame of its motion.
struct SFigureFrame {
    testsupport::CFrameReference reference{kCamera, 0};
    // The face centres, then one point beside the figure.
    std::vector<math3d::S3D> centres;

    explicit SFigureFrame(int frame)
    {
        const sealengine::SPOLFile model = figure::MakeFigureModel();
        const std::vector<math3d::SMatrix> bones = testsupport::PosedBones(model, figure::MakeBendMotion(), frame);
        const math3d::SMatrix world = testsupport::InstanceWorld(figure::kFigureScale, {0, 0, 0});
        reference.DrawModel(model, bones, world, figure::FigurePictures());
        centres = testsupport::FaceCentres(model, bones, world);
        // And a point beside the figure, where the clear colour shows.
        centres.push_back({3.0f, 2.0f, 0.0f});
    }
};

// The whole capture against the reference, and every printed point (the
// face centres, and the clear colour beside the figure): where 222 put it
// and the pixel there.
void ExpectReferenceFrame(const SCapture& capture, const SFigureFrame& expected, const std::string& name)
{
    SCOPED_TRACE(name);
    int judged = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            judged += expected.reference.Judged(x, y) && (expected.reference.Colour(x, y) & 0xFFFFFFu) != 0;
    // The figure's own pixels are most of what is compared.
    EXPECT_GT(judged, 1500);
    graphtest::CompareFrame(name, *capture.frame,
                            [&](int x, int y) { return expected.reference.Expected(x, y); }, kTolerance);
    ASSERT_EQ(capture.points.size(), expected.centres.size());
    for (std::size_t i = 0; i < capture.points.size(); ++i) {
        const SPrintedPoint& point = capture.points[i];
        const std::array<double, 2> at = expected.reference.OnScreen(expected.centres[i]);
        EXPECT_EQ(point.x, int(at[0])) << i;
        EXPECT_EQ(point.y, int(at[1])) << i;
        ASSERT_GE(point.x, 0) << i;
        ASSERT_GE(point.y, 0) << i;
        if (!expected.reference.Judged(point.x, point.y))
            continue;
        const std::uint32_t want = expected.reference.Colour(point.x, point.y) & 0xFFFFFFu;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((point.pixel >> shift) & 0xFF), int((want >> shift) & 0xFF), kTolerance)
                << "face " << i << " at " << point.x << "," << point.y;
    }
}

std::string FigureProgram(const std::string& code)
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService")";
    program.tables = kGlobals;
    const std::string whole = "main:\n" + code + hosttest::kEndGame;
    program.code = whole;
    return testsupport::ScriptProgram(program);
}

std::string RunGame(const std::string& code, const std::string& name)
{
    hosttest::CGameProcess game;
    game.WriteStartIni(name);
    const std::vector<std::uint8_t> image = figure::MakeFigureArchive();
    game.WriteGameFile("code3D.obk", std::string(image.begin(), image.end()));
    game.WriteScript(FigureProgram(code));
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    // No shader variant that the road takes is missing from the program's
    // archive: "...シェーダ【 0x%08x 】の作成に失敗しました".
    EXPECT_EQ(game.Output().find("\x83\x56\x83\x46\x81\x5B\x83\x5F\x81\x79 0x"), std::string::npos);
    return game.Output();
}

std::string LoadFigure(bool threadLoading)
{
    std::string code = MakeLayer(threadLoading) + AddInstance(2, figure::kFigure);
    code += WaitForLayer("wait_figure");
    code += Print("motion %d", Vuza("LoadInstanceMotion", Instance() + Quoted(figure::kBendMotion)), 48);
    code += WaitForLayer("wait_motion");
    code += Print("materials %s", Vuza("GetInstanceMaterialDump", Instance()), 4);
    return code;
}

TEST(Engine3DFigureGame, TheFigureShowsAsTheReferenceSaysAtFrames0And30)
{
    const SFigureFrame straight(0);
    const SFigureFrame bent(figure::kBendFrames - 1);
    std::string code = LoadFigure(true) + Pose(0.0f) + Frames(3) + Capture("straight", straight.centres);
    code += Pose(float(figure::kBendFrames - 1)) + Frames(3) + Capture("bent", bent.centres);
    code += Print("histogram %d", Vuza("GetLayerHistogram", Global(8) + " REF"), 48);
    code += Global(5) + " PUSH 0 ASSIGN POP\nbins:\n" + Global(5) + " REF PUSH 256 LT JUMP_IF_ZERO bins_done\n";
    code += " S_PUSH \"bin %d %d\"" + Global(5) + " REF S_MOD 2" + Global(8) + " REF" + Global(5) +
            " REF REF S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
    code += Global(5) + " INC\n JUMP bins\nbins_done:\n";
    const std::string output = RunGame(code, "FigureGame");
    // The two panels' pictures share one atlas page.
    for (const char* line : {"mode 1", "queued 1", "motion 1", "Numof(2)", "straight captured 1", "bent captured 1",
                             "histogram 1"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output.substr(0, 4000);
    const SCapture atZero = ReadCapture(output, "straight");
    const SCapture atThirty = ReadCapture(output, "bent");
    ExpectReferenceFrame(atZero, straight, "figure-frame-0");
    ExpectReferenceFrame(atThirty, bent, "figure-frame-30");

    // The turned part of the chain: the faces above the waist show where
    // the pose at frame 30 puts them, where frame 0 showed nothing, and
    // where they were at frame 0 nothing shows at frame 30.
    const auto shown = [](const SCapture& capture, const SPrintedPoint& point) {
        const std::uint8_t* p = capture.frame->Pixel(point.x, point.y);
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    };
    const std::size_t firstTurnedFace = 6;
    for (std::size_t i = firstTurnedFace; i + 1 < bent.centres.size(); ++i) {
        ASSERT_LT(i, atThirty.points.size());
        EXPECT_EQ(atThirty.points[i].pixel, figure::ArmColours()[i / 2 - 2] & 0xFFFFFFu) << "face " << i;
        EXPECT_EQ(shown(atZero, atThirty.points[i]), 0u) << "face " << i;
        EXPECT_EQ(shown(atThirty, atZero.points[i]), 0u) << "face " << i;
    }

    // The histogram counts three bytes a pixel of the viewport; every
    // colour shown puts its pixels into its bytes' bins.
    std::map<int, long long> bins;
    long long sum = 0;
    for (const std::string& line : hosttest::LinesStartingWith(output, "bin ")) {
        int bin = 0;
        long long count = 0;
        std::istringstream(line.substr(4)) >> bin >> count;
        bins[bin] = count;
        sum += count;
    }
    EXPECT_EQ(sum, 3LL * kWidth * kHeight);
    std::map<std::uint32_t, long long> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (bent.reference.Judged(x, y))
                ++pixels[bent.reference.Colour(x, y) & 0xFFFFFFu];
    std::vector<std::uint32_t> colours = figure::ArmColours();
    for (const figure::SPicture& picture : figure::FigurePictures())
        colours.insert(colours.end(), picture.texels.begin(), picture.texels.end());
    for (const std::uint32_t colour : colours) {
        const long long count = pixels[colour & 0xFFFFFFu];
        EXPECT_GT(count, 0) << std::hex << colour;
        for (int shift : {16, 8, 0})
            EXPECT_GE(bins[int((colour >> shift) & 0xFF)], count) << std::hex << colour;
    }
}

// Without thread loading the same frame shows; it comes back the same
// after a suspend and resume, and after the parts state is saved, the part
// deleted and the state loaded; a second run gives the same bytes.
TEST(Engine3DFigureGame, TheFrameComesBackAfterSuspendResumeAndAPartsStateRoundTrip)
{
    const SFigureFrame bent(figure::kBendFrames - 1);
    std::string code = LoadFigure(false) + Pose(float(figure::kBendFrames - 1)) + Frames(3) +
                       Capture("first", bent.centres);
    code += Print("suspended %d", Vuza("SuspendLayer", ""), 48) + Frames(2);
    code += Print("resumed %d", Vuza("ResumeLayer", ""), 48) + Frames(3) + Capture("resumed", bent.centres);
    code += Print("saved %d", Global(7) + R"( REF CALLHLL "PartsEngine" "SavePartsState" void)", 48);
    code += R"( PUSH 20 CALLHLL "PartsEngine" "DeleteParts" void
)" + Frames(1);
    code += Print("loaded %d", Global(7) + R"( REF CALLHLL "PartsEngine" "LoadPartsState" void)", 48);
    code += R"( PUSHGLOBALPAGE PUSH 1 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    code += Print("threads %d", Vuza("GetLayerThreadLoading", ""), 48);
    code += WaitForLayer("wait_loaded") + Frames(3) + Capture("loaded", bent.centres);
    const std::string output = RunGame(code, "FigureStateGame");
    for (const char* line : {"suspended 1", "resumed 1", "saved 1", "loaded 1", "threads 0"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output.substr(0, 4000);
    const SCapture first = ReadCapture(output, "first");
    ExpectReferenceFrame(first, bent, "figure-without-threads");
    for (const char* label : {"resumed", "loaded"}) {
        const std::vector<std::string> rows = ReadCapture(output, label).rows;
        ASSERT_EQ(rows.size(), first.rows.size()) << label;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].substr(std::string(label).size()), first.rows[i].substr(5)) << label << " row " << i;
    }
    const SCapture again = ReadCapture(RunGame(code, "FigureStateGame"), "first");
    EXPECT_EQ(again.rows, first.rows);
}

// A missing model, a damaged POL file and a model whose pictures are
// missing are each reported once, together in one notice of the errors
// queued on the worker, while the figure draws as the reference says.
TEST(Engine3DFigureGame, BrokenModelsAreReportedOnceWhileTheFigureDraws)
{
    const SFigureFrame straight(0);
    std::string code = MakeLayer(true);
    int global = 10;
    for (const char* model : {"chara\\missing", figure::kBroken, figure::kBare}) {
        code += AddInstance(global, model);
        // Out of sight behind the camera, should they draw.
        code += Vuza("SetInstancePos", Instance(global) + Float(0.0f) + Float(0.0f) + Float(-20.0f)) + " POP\n";
        ++global;
    }
    code += AddInstance(2, figure::kFigure);
    // Every load done on the worker before the first model build shows
    // what went wrong.
    code += "wait_loads:\n";
    for (const int instance : {10, 11, 12, 2})
        code += Vuza("IsInstanceLoading", Instance(instance)) + " JUMP_IF_ZERO loaded_" + std::to_string(instance) +
                "\n CALLHLL \"system\" \"Peek\" void\n JUMP wait_loads\nloaded_" + std::to_string(instance) + ":\n";
    code += WaitForLayer("wait_all");
    code += Print("motion %d", Vuza("LoadInstanceMotion", Instance() + Quoted(figure::kBendMotion)), 48);
    code += WaitForLayer("wait_motion") + Pose(0.0f) + Frames(3) + Capture("figure", straight.centres);
    const std::string output = RunGame(code, "FigureErrorGame");
    ExpectReferenceFrame(ReadCapture(output, "figure"), straight, "figure-beside-broken-models");

    // "ポリゴンデータ【 %s 】\nの読み込みに失敗しました",
    // "テクスチャ【 %s 】\nの読み込みに失敗しました"; the queue ends each
    // message with a line break. The model without its picture fails its
    // load after the picture's message.
    const std::string failed = " \x81\x7A\n\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC"
                               "\x82\xB5\x82\xBD";
    const auto polygonData = [&](const std::string& model) {
        return "\x83\x7C\x83\x8A\x83\x53\x83\x93\x83\x66\x81\x5B\x83\x5E\x81\x79 " + model + failed;
    };
    const std::string texture = "\x83\x65\x83\x4E\x83\x58\x83\x60\x83\x83\x81\x79 " + std::string(figure::kBare) +
                                "\\left.png" + failed;
    const std::vector<std::string> messages{polygonData("chara\\missing"), polygonData(figure::kBroken), texture};
    const std::string notice =
        hosttest::Notice(messages[0] + "\n" + messages[1] + "\n" + texture + "\n" + polygonData(figure::kBare) + "\n");
    EXPECT_NE(output.find(notice), std::string::npos) << output.substr(output.find("usernotice"), 3000);
    for (const std::string& message : messages) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = output.find(message, at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, 1u) << message;
    }
}

} // namespace
