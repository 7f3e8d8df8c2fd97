// The 3-D shader manager on the counting device: caches, snapshots, the
// built-in archive, device loss and compile mode through a test compiler.

#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/Resource.h"
#include "graphics/graphengined3d11/ShaderVariant.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "platform/SharedLibrary.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The test compiler's library fills a vector of these and the tests read it directly, so the
// layout must be the same on both sides.
struct SShaderCompileCall {
    std::string source;
    std::string entryPoint;
    std::string profile;
    std::uint32_t flags = 0;
};

namespace {

using graphengined3d11::MakeVariantHeader;

// "頂点シェーダ【 0x0080808b 】の作成に失敗しました"
const char kVertexMissing[] = "\x92\xB8\x93\x5F\x83\x56\x83\x46\x81\x5B\x83\x5F\x81\x79 0x0080808b \x81\x7A\x82\xCC"
                                "\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "シェーダファイル【 "
const char kReadFailedHead[] = "\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x79 ";
// " 】\nの読み込みに失敗しました"
const char kReadFailedTail[] = " \x81\x7A\n\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
                               "\x82\xDC\x82\xB5\x82\xBD";
// "頂点シェーダファイル【 "
const char kVertexCompileHead[] = "\x92\xB8\x93\x5F\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40\x83\x43\x83\x8B"
                                  "\x81\x79 ";
// " 】\nのコンパイルに失敗しました\n"
const char kVertexCompileTail[] = " \x81\x7A\n\x82\xCC\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC9\x8E\xB8\x94\x73"
                                  "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "ピクセルシェーダファイルのコンパイルに失敗しました\n"
const char kPixelCompileHead[] = "\x83\x73\x83\x4E\x83\x5A\x83\x8B\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40\x83"
                                 "\x43\x83\x8B\x82\xCC\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC9\x8E\xB8\x94\x73"
                                 "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";

// Runs the engine on a recording device and judges it by that record: which objects were made, how
// often a call was sent and what the buffers hold. Failures are read back from the fake main
// system's log.
class ShaderManagerTest : public graphtest::FakeEngineTest {
protected:
    void SetUp() override
    {
        // Set before the engine is created, so a notice during set-up cannot stop the run with a
        // box. The log must be on as well, since Notices reads from it.
        usernotice::SetNoBoxes(true);
        m_mainSystem.hasOutputLog = true;
        FakeEngineTest::SetUp();
        // The transitions' blocks: textured, unlit (keys 0x13 and 0x17).
        m_switches.level = 20;
        // Together with level 20 this picks vertex key 0x13 and pixel key 0x17, which several
        // tests look for by number.
        m_switches.texture = 1;
    }
    void TearDown() override
    {
        // The engine goes first, so a notice raised while it shuts down still opens no box.
        FakeEngineTest::TearDown();
        usernotice::SetNoBoxes(false);
    }

    // The texts of the notices shown so far.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> notices;
        const auto& lines = m_mainSystem.outputLog.texts;
        // A notice takes two log entries, a heading and then its text. The loop stops one entry
        // early so that the text after a heading exists, and the text's last character is cut off.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].find("usernotice::Error \x8f\x6f\x97\xcd\x8a\x4a\x8e\x6e") != std::string::npos)
                notices.push_back(lines[i + 1].substr(0, lines[i + 1].size() - 1));
        }
        return notices;
    }

    // Objects of a kind the device made so far.
    int Made(const std::string& kind) const
    {
        // The record holds entries of the form kind, colon, id. The colon in the prefix keeps a
        // kind from matching a longer name that starts the same. Objects released since still
        // count, so tests compare with an earlier count.
        return int(std::count_if(m_record.creations.begin(), m_record.creations.end(),
                                 [&](const std::string& made) { return made.rfind(kind + ":", 0) == 0; }));
    }

    // Reads the three blocks as they stand, so a test changes a member and calls this again.
    bool ModelPass() { return m_engine->SetupModelShader(&m_render, &m_draw, &m_switches); }

    // The manager's eleven buffers: the last constant buffers made.
    std::vector<platform::GpuId> ManagerBuffers() const
    {
        // Relies on the manager having made its buffers last, and on at least eleven being
        // recorded. The result is indexed by constant buffer number: element 3 is the instance
        // buffer.
        std::vector<platform::GpuId> ids;
        for (const std::string& made : m_record.creations) {
            if (made.rfind("buffer:", 0) == 0)
                ids.push_back(platform::GpuId(std::stoul(made.substr(7))));
        }
        return {ids.end() - 11, ids.end()};
    }

    testsupport::CFakeMainSystem m_mainSystem;
    sealengine::CRenderParam m_render;
    sealengine::CDrawParam m_draw;
    sealengine::CShaderParam m_switches;
};

TEST_F(ShaderManagerTest, EqualParametersSelectNothingAndSendOnlyChangedBuffers)
{
    // One instance, so that a second can be added later without changing the switches and with
    // them the shader key.
    m_draw.instanceMatrices.resize(1);
    m_switches.drawInstancing = 1;
    ASSERT_TRUE(ModelPass());
    EXPECT_EQ(Made("vertexshader"), 1);
    EXPECT_EQ(Made("pixelshader"), 1);
    // The shaders are the archive's entries of the two keys.
    const std::vector<platform::GpuId> buffers = ManagerBuffers();
    // Looks through the text of the recorded shaders, which works because the archive's entries
    // here carry their key in a define.
    const auto shaderWith = [&](const std::string& define) {
        for (const auto& [id, code] : m_record.shaders) {
            if (code.find(define) != std::string::npos)
                return true;
        }
        return false;
    };
    // The instancing switch adds 0x2000000 to the vertex key of 0x13; the pixel key stays at 0x17,
    // which is 23. The line break after 23 keeps a longer number from matching.
    EXPECT_TRUE(shaderWith("#define KEY " + std::to_string(0x13 | 0x2000000)));
    EXPECT_TRUE(shaderWith("#define KEY 23\n"));
    // The counts after the first pass are the base; the later checks look at what is added to
    // them.
    const int vertexBinds = Calls("SetVertexShader");
    const int pixelBinds = Calls("SetPixelShader");
    const int updates = Calls("UpdateBuffer");
    const int constantBinds = Calls("SetConstantBuffer");

    // Nothing has changed, so neither a shader, nor a buffer's contents, nor a binding may be sent
    // again.
    ASSERT_TRUE(ModelPass());
    EXPECT_EQ(Calls("SetVertexShader"), vertexBinds);
    EXPECT_EQ(Calls("SetPixelShader"), pixelBinds);
    EXPECT_EQ(Calls("UpdateBuffer"), updates);
    EXPECT_EQ(Calls("SetConstantBuffer"), constantBinds);

    // Another colour: buffer 1 alone goes; another instance count with the
    // same switches: buffer 3 alone.
    m_draw.diffuseColor[1] = 0.5f;
    ASSERT_TRUE(ModelPass());
    EXPECT_EQ(Calls("UpdateBuffer"), updates + 1);
    // The colour starts at float 80, so its second part is float 81. The floats are little-endian,
    // which puts the high byte of 0x3F000000 at offset 3.
    EXPECT_EQ(m_record.buffers[buffers[1]][81 * 4 + 3], 0x3F); // 0.5f's high byte
    // The new second instance is filled in place; its block starts at float 80.
    math3d::MatrixTranslation(m_draw.instanceMatrices.emplace_back(), {1, 2, 3});
    ASSERT_TRUE(ModelPass());
    EXPECT_EQ(Calls("UpdateBuffer"), updates + 2);
    EXPECT_EQ(Calls("SetVertexShader"), vertexBinds);
    EXPECT_EQ(Made("vertexshader"), 1);
    float world3 = 0;
    // Float 83 is the x offset of the second instance's transposed world matrix. It is copied out
    // because the record keeps plain bytes.
    std::memcpy(&world3, m_record.buffers[buffers[3]].data() + (80 + 3) * 4, 4);
    EXPECT_EQ(world3, 1.0f);
}

TEST_F(ShaderManagerTest, AfterEndEffectPassShadersComeFromTheCaches)
{
    ASSERT_TRUE(ModelPass());
    ASSERT_TRUE(m_engine->SetupShadeOffPass(0, 1, 5, 1, 64, 48));
    // Ending the pass drops the current choice of shaders but not the caches, so the later passes
    // must bind again without making anything.
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_engine->EndFrame());
    const int made = Made("vertexshader") + Made("pixelshader");
    // One vertex and one pixel shader for the model pass, and another pair for the blur.
    EXPECT_EQ(made, 4);
    const int vertexBinds = Calls("SetVertexShader");
    const int pixelBinds = Calls("SetPixelShader");
    ASSERT_TRUE(ModelPass());
    // The changed fourth argument affects constants alone, so the same pair of shaders serves
    // again.
    ASSERT_TRUE(m_engine->SetupShadeOffPass(0, 1, 5, 0, 64, 48));
    EXPECT_EQ(Made("vertexshader") + Made("pixelshader"), made);
    // Two passes with different shaders, so each binds its vertex and pixel shader once.
    EXPECT_EQ(Calls("SetVertexShader"), vertexBinds + 2);
    EXPECT_EQ(Calls("SetPixelShader"), pixelBinds + 2);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ShaderManagerTest, AVariantOutsideTheArchiveFailsEachTimeWithItsKey)
{
    // A depth-only lit sky dome with an edge: no draw asks for that.
    m_switches.texture = 0;
    m_switches.lighting = 1;
    m_switches.depthOnly = 1;
    m_switches.skyDome = 1;
    m_switches.edge = 1;
    // Asked for twice, because a failure must not be remembered as if it were a usable shader.
    EXPECT_FALSE(ModelPass());
    EXPECT_FALSE(ModelPass());
    // The notice comes once per attempt, and no pixel notice follows, as the pass gives up at the
    // vertex shader.
    EXPECT_EQ(Notices(), (std::vector<std::string>{kVertexMissing, kVertexMissing}));
    // The failure left nothing chosen: the next good pass selects in full.
    m_switches.lighting = 0;
    m_switches.depthOnly = 0;
    m_switches.skyDome = 0;
    m_switches.edge = 0;
    EXPECT_TRUE(ModelPass());
    // A single vertex shader exists, so the two failed attempts made none.
    EXPECT_EQ(Made("vertexshader"), 1);
}

TEST_F(ShaderManagerTest, DeviceLossMakesANewManagerThatReadsAgain)
{
    ASSERT_TRUE(ModelPass());
    ASSERT_NE(m_engine->GetShaderManager(), nullptr);
    // The caches live in the manager and hold objects of the device, so the manager must go
    // together with the device's resources.
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_EQ(m_engine->GetShaderManager(), nullptr);
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    const int vertexMade = Made("vertexshader");
    const int pixelMade = Made("pixelshader");
    ASSERT_TRUE(ModelPass());
    EXPECT_NE(m_engine->GetShaderManager(), nullptr);
    // The key is the same as before the loss, yet both shaders are made anew, because the old
    // caches went with the old manager.
    EXPECT_EQ(Made("vertexshader"), vertexMade + 1);
    EXPECT_EQ(Made("pixelshader"), pixelMade + 1);
    m_engine->ReleaseDevice();
    EXPECT_EQ(m_engine->GetShaderManager(), nullptr);
}

TEST_F(ShaderManagerTest, TheBicubicPassTakesItsOwnPairAndTheBackBufferSize)
{
    ASSERT_TRUE(m_engine->SetupScreenFilter(0, 0, 32, 24));
    std::vector<std::uint8_t> vertex;
    std::vector<std::uint8_t> pixel;
    // The pair comes from the program's resources and not from the archive, so the expected bytes
    // are loaded the same way and compared in full.
    ASSERT_TRUE(LoadResourceBytes(nullptr, 120, "VSO", vertex));
    ASSERT_TRUE(LoadResourceBytes(nullptr, 111, "PSO", pixel));
    std::vector<std::string> made;
    // Collects the code of the shaders in the order they were made. Others may come earlier, so
    // the checks look at the last two, vertex before pixel.
    for (const std::string& creation : m_record.creations) {
        if (creation.rfind("vertexshader:", 0) == 0 || creation.rfind("pixelshader:", 0) == 0)
            made.push_back(m_record.shaders[platform::GpuId(std::stoul(creation.substr(creation.find(':') + 1)))]);
    }
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[made.size() - 2], std::string(vertex.begin(), vertex.end()));
    EXPECT_EQ(made.back(), std::string(pixel.begin(), pixel.end()));
    const std::vector<platform::GpuId> buffers = ManagerBuffers();
    float toScreen[4];
    std::memcpy(toScreen, m_record.buffers[buffers[9]].data(), 16);
    // Buffer 9 scales by the back buffer of 64 x 48, while buffer 10 below holds the 32 x 24
    // passed to the call; mixing up the two sizes would show here.
    EXPECT_EQ(toScreen[0], 2.0f / 64.0f);
    EXPECT_EQ(toScreen[1], -2.0f / 48.0f);
    float size[2];
    std::memcpy(size, m_record.buffers[buffers[10]].data(), 8);
    EXPECT_EQ(size[0], 32.0f);
    EXPECT_EQ(size[1], 24.0f);
    // A width of 0 is refused quietly, without a notice.
    EXPECT_FALSE(m_engine->SetupScreenFilter(0, 0, 0, 24));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ShaderManagerTest, ShadowPassRefusesABoneOutsideTheTable)
{
    // The table has one bone and the palette below returns the position itself, so its second
    // entry asks for bone 1, which does not exist.
    struct SBones final : IMatrixList {
        int GetCount() override { return 1; }
        const float* GetMatrix(int) override { return matrix.m; }
        math3d::SMatrix matrix;
    } table;
    struct SPalette final : IMatrixIndexList {
        int GetCount() override { return 2; }
        int GetIndex(int position) override { return position; }
    } palette;
    m_draw.boneMatrices = &table;
    m_draw.bonePalette = &palette;
    sealengine::CShaderParam shadow;
    shadow.SetupShadowCaster(true, false);
    // The pass must fail as a whole before a matrix outside the table is read.
    EXPECT_FALSE(m_engine->SetupModelShader(&m_render, &m_draw, &shadow));
    // Makes the model pass use the bones as well, so it has to refuse the same palette.
    m_switches.vertexOperation = 1;
    EXPECT_FALSE(ModelPass());
    struct SShortPalette final : IMatrixIndexList {
        int GetCount() override { return 1; }
        int GetIndex(int) override { return 0; }
    } shortPalette;
    // With the table unchanged, a palette that stays inside it lets both passes through, so the
    // earlier refusals came from the palette alone.
    m_draw.bonePalette = &shortPalette;
    EXPECT_TRUE(m_engine->SetupModelShader(&m_render, &m_draw, &shadow));
    EXPECT_TRUE(ModelPass());
}

// Compile mode: the test compiler loaded, debug mode on, and the source
// folder in the start folder.
class ShaderCompileTest : public ShaderManagerTest {
protected:
    // The compiler and the source files are put in place before an engine exists, and the engine
    // is then replaced by one with debug mode on.
    void SetUp() override
    {
        ASSERT_TRUE(m_compiler.Load(MEREL_FIXTURE_SHADERCOMPILER));
        // The list lives inside the library, so the pointer holds while m_compiler stays loaded.
        // It is cleared so that calls made earlier do not count.
        m_calls = reinterpret_cast<std::vector<SShaderCompileCall>* (*)()>(
            m_compiler.GetSymbol("MerelShaderCompilerCalls"))();
        m_calls->clear();
        // The three folders each get their own copy of the output source, which is compiled in
        // front of the main file.
        for (const char* folder : {"Renderer", "Filter", "ShadowMap"}) {
            m_folder.MakeHostFolder(std::string("DebugData/01_First/Shader/") + folder);
            Write(folder, "shader_vs_output.fx", "// output\n");
        }
        Write("Renderer", "shader_vs.fx", "// renderer vs\n");
        Write("Renderer", "shader_ps.fx", "// renderer ps\n");
        ShaderManagerTest::SetUp();
        // The base class has already made an engine; it is released before its pointer is
        // overwritten.
        m_engine->Release();
        m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings, true,
                                                      std::make_unique<testsupport::CFakeGpuDevice>(m_record));
        ASSERT_TRUE(m_engine->CreateIfNeeded());
    }

    // Writes by the host's path with forward slashes, while Path gives the engine's spelling with
    // backslashes, as the messages show it.
    void Write(const std::string& folder, const std::string& file, const std::string& text)
    {
        m_folder.WriteHostFile("DebugData/01_First/Shader/" + folder + "/" + file, text);
    }
    std::string Path(const std::string& folder, const std::string& file) const
    {
        return m_folder.EnginePath("DebugData\\01_First\\Shader\\" + folder + "\\" + file);
    }

    // The start folder is built from this one, so it must be declared after it; it is then also
    // destroyed first.
    testsupport::CTempFolder m_folder;
    testsupport::CStartFolder m_start{m_folder.Engine()};
    platform::CSharedLibrary m_compiler;
    std::vector<SShaderCompileCall>* m_calls = nullptr;
};

TEST_F(ShaderCompileTest, TheCompilerGetsHeaderAndSourcesInOrder)
{
    ASSERT_TRUE(ModelPass());
    ASSERT_EQ(m_calls->size(), 2u);
    // The compiler receives the header, the output source and the main file in this order, closed
    // by a zero byte. The zero is added on its own, since one inside a literal would end the text
    // there.
    const std::string tail = std::string("// output\n") + "// renderer vs\n" + '\0';
    // The vertex source is compiled first, with key 0x13 in its header; the pixel source follows
    // with 0x17.
    EXPECT_EQ((*m_calls)[0].source, MakeVariantHeader(0x13) + tail);
    EXPECT_EQ((*m_calls)[0].entryPoint, "vs");
    EXPECT_EQ((*m_calls)[0].profile, "vs_4_0");
    EXPECT_EQ((*m_calls)[0].flags, 0x8800u);
    EXPECT_EQ((*m_calls)[1].source, MakeVariantHeader(0x17) + "// output\n// renderer ps\n" + '\0');
    EXPECT_EQ((*m_calls)[1].entryPoint, "ps");
    EXPECT_EQ((*m_calls)[1].profile, "ps_4_0");
    // Cached by key: the second pass compiles nothing.
    ASSERT_TRUE(m_engine->EndEffectPass());
    // Ending the pass forces a new choice of shaders, so this pass really asks the cache instead
    // of skipping unchanged work.
    ASSERT_TRUE(ModelPass());
    EXPECT_EQ(m_calls->size(), 2u);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ShaderCompileTest, ReadAndCompileFailuresReportTheirMessages)
{
    // No filter file at all: the read message names the main file.
    EXPECT_FALSE(m_engine->SetupShadeOffPass(0, 1, 5, 1, 64, 48));
    // The output file missing: compilation is not attempted.
    Write("Filter", "vs.fx", "// vs\n");
    // Both main files of the blur now exist, so the output file removed next is the one thing
    // missing.
    Write("Filter", "ps_shadeoff5w.fx", "// blur\n");
    std::remove(m_folder.HostPath("DebugData/01_First/Shader/Filter/shader_vs_output.fx").c_str());
    EXPECT_FALSE(m_engine->SetupShadeOffPass(0, 1, 5, 1, 64, 48));
    // Up to here the failures are failures to read, and the compiler has not been called.
    EXPECT_TRUE(m_calls->empty());
    // Compilers' refusals: the vertex message names the main file, the pixel
    // message carries the whole source and goes to the log as well.
    Write("Renderer", "shader_vs.fx", "#error vs\n");
    EXPECT_FALSE(ModelPass());
    // The vertex source is good again, so the pass gets as far as the pixel shader. This also
    // shows that a failed compilation is tried afresh from the changed file.
    Write("Renderer", "shader_vs.fx", "// renderer vs\n");
    Write("Renderer", "shader_ps.fx", "#error ps\n");
    EXPECT_FALSE(ModelPass());

    // The source quoted in the message ends without the zero byte that the compiler is given.
    const std::string pixelSource = MakeVariantHeader(0x17) + "// output\n#error ps\n";
    const std::string pixelMessage = kPixelCompileHead + std::string("test compiler: refused\n") + pixelSource;
    // One notice for each of the four failed passes, in order; a pass stops at its first failure.
    EXPECT_EQ(Notices(), (std::vector<std::string>{
                             kReadFailedHead + Path("Filter", "vs.fx") + kReadFailedTail,
                             kReadFailedHead + Path("Filter", "shader_vs_output.fx") + kReadFailedTail,
                             kVertexCompileHead + Path("Renderer", "shader_vs.fx") + kVertexCompileTail +
                                 "test compiler: refused",
                             pixelMessage,
                         }));
    // The last log entry is the bare message, apart from the notice's own heading and text.
    EXPECT_EQ(m_mainSystem.outputLog.texts.back(), pixelMessage);
}

TEST_F(ShaderCompileTest, CompileModeNeedsPermissionAndTheFolder)
{
    // Debug mode off: the archive, which has no specular variant.
    m_engine->Release();
    // The folder and the compiler are both present, so the debug argument of false is what keeps
    // compile mode off.
    m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings, false,
                                                  std::make_unique<testsupport::CFakeGpuDevice>(m_record));
    ASSERT_TRUE(m_engine->CreateIfNeeded());
    ASSERT_TRUE(ModelPass());
    EXPECT_FALSE(m_engine->GetShaderManager()->IsCompileMode());
    EXPECT_TRUE(m_calls->empty());
    // Debug mode on without the folder.
    testsupport::CTempFolder empty;
    // The new start folder has no shader sources, so debug mode alone must not be enough.
    testsupport::CStartFolder elsewhere(empty.Engine());
    m_engine->ReleaseDevice();
    m_engine->Release();
    m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings, true,
                                                  std::make_unique<testsupport::CFakeGpuDevice>(m_record));
    ASSERT_TRUE(m_engine->CreateIfNeeded());
    // The pass still succeeds, because the manager falls back on the built-in archive.
    ASSERT_TRUE(ModelPass());
    EXPECT_FALSE(m_engine->GetShaderManager()->IsCompileMode());
}

TEST_F(ShaderCompileTest, SpecularShadingBuildsTheTableOnceAndBindsItAtStageSeven)
{
    ASSERT_TRUE(CreateSurfaceFactory());
    m_switches.level = 30;
    m_switches.specularMode = 1;
    // Counted before the pass, so that the table's texture shows as exactly one more.
    const int textures = Made("texture");
    ASSERT_TRUE(ModelPass());
    ASSERT_NE(m_engine->SpecularTable().GetTexture(), nullptr);
    // The table must be bound at stage 7 by the pass itself; the test binds nothing.
    EXPECT_NE(m_engine->Device().GetBoundTexture(7), 0u);
    EXPECT_EQ(Made("texture"), textures + 1);
    ASSERT_EQ(m_calls->size(), 2u);
    // The switch reaches the shader as a constant in the generated header, written with a tab
    // before the equals sign.
    EXPECT_NE((*m_calls)[0].source.find("nSpecularMode\t= 1;"), std::string::npos);
    ASSERT_TRUE(ModelPass());
    // A second pass finds the table already built and makes no further texture.
    EXPECT_EQ(Made("texture"), textures + 1);
    DestroySurfaceFactory();
}

} // namespace
