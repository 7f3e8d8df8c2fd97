#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/core/PolyData.h"
#include "foundation/filesystem/WholeFile.h"
#include "tests/engine3d/core/vuza/EffectEditingFixture.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/MotionFiles.h"

#include <algorithm>
#include <map>
#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;
using layertest::AddObject;
using layertest::EffectEditingTest;
using layertest::Result;
using sealengine::CParticleEffect;
using layertest::kFalse;
using layertest::kTrue;

// Source "fx/from": sprites "spark" (picture "glow"), "spark_007", "ab",
// a model object "tree" and a sprite "thief" whose picture leaves the
// folder. Destination "fx/to": "spark", "spark_007", "ab" and "slot".
class EffectCopyFunction : public EffectEditingTest {
protected:
    void SetUp() override
    {
        EffectEditingTest::SetUp();
        CParticleEffect from("fx\\from", "");
        AddObject(from, "spark").texture = "glow";
        AddObject(from, "spark_007");
        AddObject(from, "ab");
        AddObject(from, "tree", sealengine::kObjectPolygon).polygon = "tree";
        AddObject(from, "thief").texture = "..\\..\\..\\secret";
        CParticleEffect to("fx\\to", "");
        for (const char* name : {"spark", "spark_007", "ab", "slot"})
            AddObject(to, name);
        // Pictures as the CG tool writes them, a model as the model tool does.
        testsupport::CTestSurface surface(2, 2);
        m_files = {{"glow.png", cgtool::WritePNG(&surface, 6, 8)},
                   {"glow_01.png", cgtool::WritePNG(&surface, 2, 8)},
                   {"glow_02.bmp", cgtool::WriteBMP(&surface, 32)},
                   {"glow_04.png", cgtool::WritePNG(&surface, 6, 8)},
                   {"tree/tree.pol", sealengine::WritePOLFile(modeltool::MakeChainModel(2),
                                                              sealengine::formats::kMetresToInches)},
                   {"tree/parts/leaf.txt", Bytes{'l', 'e', 'a', 'f'}}};
        for (const auto& [file, bytes] : m_files)
            WriteLoose("fx/from/" + file, std::string(bytes.begin(), bytes.end()));
        m_frame->Folder().MakeHostFolder(std::string(kLoose) + "fx/to");
        m_from = LoadEffect("fx/from", from);
        m_to = LoadEffect("fx/to", to);
        ASSERT_TRUE(Effect(m_from) && Effect(m_to));
        // Not in the text: set on the loaded object.
        Effect(m_to)->GetObject(3)->editorFlags[2] = true;
    }
    // Copies the source's object of that name over destination object 3.
    Result Copy(const std::string& name, int into = -1)
    {
        const int index = Effect(m_from)->FindObjectIndexByName(name);
        const std::int32_t uid = Effect(m_from)->GetObject(index)->uid;
        return Call(249, {I(0), I(into < 0 ? m_to : into), I(3), I(m_from), I(uid)});
    }
    std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> files;
        const std::filesystem::path root = LoosePath(folder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Each copied file holds the source's bytes.
    void ExpectCopied(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            Bytes copied;
            EXPECT_TRUE(ReadWholeFile(LoosePath("fx/to/" + file), 1u << 20, copied) == EBoundedRead::Read) << file;
            EXPECT_EQ(copied, m_files[file]) << file;
        }
    }

    std::map<std::string, Bytes> m_files;
    int m_from = -1;
    int m_to = -1;
};

TEST_F(EffectCopyFunction, CopiesAreNamedApartFromTheDestinationsObjects)
{
    const auto slot = [&]() -> const sealengine::CParticleEffectObject& { return *Effect(m_to)->GetObject(3); };
    const std::int32_t uid = slot().uid;
    for (const auto& [source, copied] : {std::pair{"spark", "spark_002"}, std::pair{"spark_007", "spark_008"},
                                         std::pair{"ab", "ab_002"}, std::pair{"tree", "tree"}}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(Copy(source), kTrue);
        EXPECT_EQ(slot().name, copied);
        EXPECT_EQ(slot().uid, uid);
        EXPECT_TRUE(slot().editorFlags[2]);
    }
    // With spark_002 there as well, the next copy of spark is spark_003.
    EXPECT_EQ(Copy("spark"), kTrue);
    ASSERT_TRUE(Effect(m_to)->InsertNewObject(4));
    Effect(m_to)->GetObject(4)->name = "spark_002";
    EXPECT_EQ(Copy("spark"), kTrue);
    EXPECT_EQ(slot().name, "spark_003");
    EXPECT_EQ(slot().texture, "glow");
}

// The picture in the kind the source has it, its frames up to the first
// one missing; a model object's whole folder.
TEST_F(EffectCopyFunction, FilesFollowTheObjectIntoAnotherFolder)
{
    EXPECT_EQ(Copy("spark"), kTrue);
    EXPECT_EQ(Files("fx/to"), (std::vector<std::string>{"glow.png", "glow_01.png", "glow_02.bmp", "to.3de"}));
    EXPECT_EQ(Copy("tree"), kTrue);
    EXPECT_EQ(Files("fx/to"), (std::vector<std::string>{"glow.png", "glow_01.png", "glow_02.bmp", "to.3de",
                                                        "tree/parts/leaf.txt", "tree/tree.pol"}));
    ExpectCopied({"glow.png", "glow_01.png", "glow_02.bmp", "tree/tree.pol", "tree/parts/leaf.txt"});
    // The copied object's model loads from the destination's folder.
    EXPECT_TRUE(App().GetEffectObjectModel(*Effect(m_to), *Effect(m_to)->GetObject(3)));
    // Within one folder nothing is copied (the folder onto itself would
    // fail).
    const int twin = LoadEffect("fx/from", CParticleEffect("fx\\from", ""));
    ASSERT_EQ(Call(248, {I(0), I(twin), I(0)}), kTrue);
    const std::int32_t tree = Effect(m_from)->GetObject(3)->uid;
    EXPECT_EQ(Call(249, {I(0), I(twin), I(0), I(m_from), I(tree)}), kTrue);
    EXPECT_EQ(Effect(twin)->GetObject(0)->polygon, "tree");
    // A sprite whose picture is missing is copied and answers false.
    Effect(m_from)->GetObject(1)->texture = "none";
    EXPECT_EQ(Copy("spark_007"), kFalse);
    EXPECT_EQ(Effect(m_to)->GetObject(3)->texture, "none");
}

// A picture, model or effect folder that would leave the 3-D loose-file
// folder fails the copy before anything changes.
TEST_F(EffectCopyFunction, NamesLeavingTheLooseFolderCopyNothing)
{
    const std::string before = Effect(m_to)->GetObject(3)->name;
    for (const char* name : {"..\\..\\..\\secret", "\\secret", "C:secret", "a\\..\\..\\x"}) {
        SCOPED_TRACE(name);
        Effect(m_from)->GetObject(4)->texture = name;
        Effect(m_from)->GetObject(3)->polygon = name;
        EXPECT_EQ(Copy("thief"), kFalse);
        EXPECT_EQ(Copy("tree"), kFalse);
        EXPECT_EQ(Effect(m_to)->GetObject(3)->name, before);
    }
    EXPECT_EQ(Files("fx/to"), (std::vector<std::string>{"to.3de"}));
    // Missing addresses.
    EXPECT_EQ(Call(249, {I(0), I(m_to), I(4), I(m_from), I(1)}), kFalse);
    EXPECT_EQ(Call(249, {I(0), I(m_to), I(0), I(m_from), I(99)}), kFalse);
}

} // namespace
