/*
 * Exercises the resource manager's loaders for models, motions, light blocks and sounds, together
 * with the caches behind them. Tests write loose files or an archive, make a manager and ask it
 * for a folder such as chara\hero, often once before the file exists to show that a failure is not
 * remembered. Definition texts reach models and motions from a file beside the model or through
 * the Reapply calls, which change a cached object in place and keep the text for later loads.
 * Sweeping drops what only the cache holds, purging empties the caches whoever holds the objects.
 */
#include "engine3d/core/LightParamList.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "tests/engine3d/core/PolyDataFixture.h"
#include "tools/model/MotionFiles.h"

namespace {

using namespace engine3dtest;
using namespace sealengine;
namespace keys = sealengine::keys;

class ModelLoaders : public CPolyDataFixture {
protected:
    void WriteModel() { WriteLoose("chara/hero/hero.pol", WritePOLFile(modeltool::MakeChainModel(2), 1.0f)); }
    void WriteWalk()
    {
        WriteLoose("chara/hero/walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 3), 1.0f));
    }

    // Scale("2.0") gives one line, the scale key set to 2.0. It stands outside the motion section
    // and so belongs to the model.
    static std::string Scale(const char* value) { return std::string(keys::kScale) + " = " + value + "\n"; }
    // The walk motion's object alpha key at frame 0.
    static std::string Alpha(const char* value)
    {
        // The stars give the nesting: section, motion name, frame, then the key. Alpha("0.25")
        // sets the multiplier of walk to 0.25 at frame 0.
        return std::string(keys::kMotionAdditionalData) + "\n* walk\n** \"0\"\n*** " + keys::kObjectAlphaMultiply +
               " = " + value + "\n";
    }
    static float AlphaOf(const common::CCountedRef<CMotionData>& motion)
    {
        const auto& alpha = motion->GetObjectAlphaKeys();
        // -1 marks a motion without alpha keys, a value that none of the texts here sets.
        return alpha.empty() ? -1.0f : alpha[0].value;
    }
};

TEST_F(ModelLoaders, ModelsAreCachedAndAMissingOneIsTriedAgain)
{
    MakeTexturedManager({});
    // The failure must leave no entry, or the request after WriteModel would not find the new
    // file.
    EXPECT_FALSE(m_manager->GetPolyData("chara\\hero", false));
    EXPECT_EQ(m_manager->GetPolyCache().GetCount(), 0u);
    WriteModel();
    const Ref first = m_manager->GetPolyData("chara\\hero", true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetKey(), "chara\\hero");
    // The file is named after the last folder: chara\hero leads to chara\hero\hero.pol.
    EXPECT_EQ(first->GetPath(), "chara\\hero\\hero.pol");
    // Whatever the merge switch, the model built first is handed out.
    EXPECT_EQ(m_manager->GetPolyData("chara\\hero", false).Get(), first.Get());
    EXPECT_EQ(m_manager->GetPolyCache().GetCount(), 1u);
}

TEST_F(ModelLoaders, MotionsComeFromTheModelFolderWithItsDefinitions)
{
    // The text sits beside the model, yet no hero.pol is written in this test: a motion gets its
    // definitions without the model being loaded.
    WriteLoose("chara/hero/hero.txt", BytesOf(Alpha("0.25")));
    MakeTexturedManager({});
    EXPECT_FALSE(m_manager->GetMotionData("chara\\hero", "walk"));
    WriteWalk();
    const common::CCountedRef<CMotionData> walk = m_manager->GetMotionData("chara\\hero", "walk");
    ASSERT_TRUE(walk);
    // The cache key joins folder and motion with a forward slash, unlike the backslashes inside
    // the folder name.
    EXPECT_EQ(walk->GetKey(), "chara\\hero/walk");
    EXPECT_EQ(walk->GetBones().size(), 2u);
    EXPECT_EQ(AlphaOf(walk), 0.25f);
    EXPECT_TRUE(m_manager->GetMotionCache().Find("chara\\hero/walk"));
    EXPECT_EQ(m_manager->GetMotionData("chara\\hero", "walk").Get(), walk.Get());
    // A damaged motion leaves no entry.
    WriteLoose("chara/hero/run.mot", BytesOf("MOT"));
    EXPECT_FALSE(m_manager->GetMotionData("chara\\hero", "run"));
    EXPECT_EQ(m_manager->GetMotionCache().GetCount(), 1u);
}

TEST_F(ModelLoaders, LightBlocksAndSounds)
{
    WriteLoose("light/empty.litp", {});
    WriteLoose("light/sun.litp", modeltool::WriteLitpBlock({{0, 0.5f}}));
    WriteLoose("light/bad.litp", BytesOf("LITX"));
    MakeTexturedManager({});
    // An empty file, a wrong tag and a missing file end in the same null, so a caller cannot tell
    // them apart.
    EXPECT_EQ(m_manager->LoadLightParamList("light\\empty.litp"), nullptr);
    EXPECT_EQ(m_manager->LoadLightParamList("light\\bad.litp"), nullptr);
    EXPECT_EQ(m_manager->LoadLightParamList("light\\none.litp"), nullptr);
    const auto sun = m_manager->LoadLightParamList("light\\sun.litp");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->Get(0), 0.5f);

    // Two effects asking for one sound share it; a missing one is asked
    // again next time.
    EXPECT_EQ(m_manager->GetSoundMemory("chara\\fire\\fire.wav"), nullptr);
    WriteLoose("chara/fire/fire.wav", BytesOf("RIFF"));
    IMemory* sound = m_manager->GetSoundMemory("chara\\fire\\fire.wav");
    ASSERT_NE(sound, nullptr);
    // The four bytes are the whole file: the loader hands them over without asking for a complete
    // wave.
    EXPECT_EQ(sound->GetSize(), 4);
    EXPECT_EQ(m_manager->GetSoundMemory("chara\\fire\\fire.wav"), sound);
}

TEST_F(ModelLoaders, RuntimeTextsApplyNowAndToLaterLoads)
{
    WriteModel();
    WriteWalk();
    MakeTexturedManager({});
    // Nothing cached yet: false, but the text stays for the load.
    EXPECT_FALSE(m_manager->ReapplyPolyDataEX("chara\\hero", Scale("2.0") + Alpha("0.5")));
    const Ref model = m_manager->GetPolyData("chara\\hero", false);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetScale(), 2.0f);
    EXPECT_TRUE(m_manager->ReapplyPolyDataEX("chara\\hero", Scale("3.0")));
    // The held reference sees the new scale, so the cached model was changed in place and not
    // loaded anew.
    EXPECT_EQ(model->GetScale(), 3.0f);
    // Text that does not analyse changes nothing.
    EXPECT_FALSE(m_manager->ReapplyPolyDataEX("chara\\hero", "= = [\n"));
    EXPECT_EQ(model->GetScale(), 3.0f);

    // Walk is not cached yet, so this is false as well, but the load that follows picks up 0.75.
    EXPECT_FALSE(m_manager->ReapplyMotionDataEX("chara\\hero", "walk", Alpha("0.75")));
    const common::CCountedRef<CMotionData> walk = m_manager->GetMotionData("chara\\hero", "walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(AlphaOf(walk), 0.75f);
    EXPECT_TRUE(m_manager->ReapplyMotionDataEX("chara\\hero", "walk", Alpha("0.125")));
    EXPECT_EQ(AlphaOf(walk), 0.125f);
    EXPECT_FALSE(m_manager->ReapplyMotionDataEX("chara\\hero", "walk", "= = [\n"));
    EXPECT_EQ(AlphaOf(walk), 0.125f);
}

TEST_F(ModelLoaders, OutsideDebugModeNoTextsAreTaken)
{
    // Loose files are not read outside debug mode, so model and motion have to come from the
    // archive, in their compressed containers.
    WriteArchive({{"chara\\hero\\hero.pol.zlb", modeltool::WriteZlbContainer(WritePOLFile(modeltool::MakeChainModel(2), 1.0f))},
                  {"chara\\hero\\walk.mot.zlb", modeltool::WriteZlbContainer(modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 3), 1.0f))}});
    MakeManager(false);
    m_manager->SetTextureCache(std::make_unique<CGameTextureCache>(m_manager.get()));
    const Ref model = m_manager->GetPolyData("chara\\hero", false);
    const common::CCountedRef<CMotionData> walk = m_manager->GetMotionData("chara\\hero", "walk");
    ASSERT_TRUE(model && walk);
    // Both objects are cached, so false here comes from the mode, and the scale keeps its default
    // of 1.
    EXPECT_FALSE(m_manager->ReapplyPolyDataEX("chara\\hero", Scale("2.0")));
    EXPECT_FALSE(m_manager->ReapplyMotionDataEX("chara\\hero", "walk", Alpha("0.5")));
    EXPECT_EQ(model->GetScale(), 1.0f);
}

TEST_F(ModelLoaders, SweepsDropWhatNobodyHoldsAndPurgesForgetEverything)
{
    WriteModel();
    WriteWalk();
    WriteLoose("fire.wav", BytesOf("RIFF"));
    MakeTexturedManager({});
    Ref model = m_manager->GetPolyData("chara\\hero", false);
    // The returned reference is dropped at once, which leaves the cache as the motion's sole
    // holder when the sweep runs. The model survives it through the local reference.
    m_manager->GetMotionData("chara\\hero", "walk");
    m_manager->SweepCaches();
    EXPECT_EQ(m_manager->GetPolyCache().GetCount(), 1u);
    EXPECT_EQ(m_manager->GetMotionCache().GetCount(), 0u);
    ASSERT_NE(m_manager->GetSoundMemory("fire.wav"), nullptr);
    m_manager->PurgeCaches();
    EXPECT_EQ(m_manager->GetPolyCache().GetCount(), 0u);
    // The held model lives on, uncached; a new request loads a new one.
    EXPECT_EQ(model->GetOwner(), nullptr);
    // The old model is still alive, so the new one cannot take its address and comparing pointers
    // is conclusive.
    EXPECT_NE(m_manager->GetPolyData("chara\\hero", false).Get(), model.Get());
}

} // namespace
