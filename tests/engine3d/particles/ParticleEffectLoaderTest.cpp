/*
 * Checks loading particle effects by folder name through the resource manager, from loose files
 * and from an archive. Effect text comes from the effect's own writer, so a load also proves that
 * the reader accepts what the writer produces. Each request yields a separate effect, while the
 * wave file beside it is held once by the manager and shared. The error boxes are drained around
 * the failing loads to tell a malformed effect from an absent one.
 */
#include "engine3d/particles/ParticleEffect.h"
#include "platform/TextCodec.h"
#include "tests/engine3d/core/ResourceFixture.h"

namespace {

using namespace engine3dtest;

class ParticleEffectLoader : public CResourceFixture {
protected:
    // A small effect in the writer's own text.
    static std::vector<std::uint8_t> EffectText(const char* name)
    {
        // The name and path given here do not survive a load: the loaded effect takes both from
        // the request.
        sealengine::CParticleEffect effect("e", "e.3de");
        effect.InsertNewObject(0);
        effect.GetObject(0)->name = name;
        std::vector<std::uint8_t> text;
        EXPECT_TRUE(effect.WriteText(text));
        return text;
    }
};

TEST_F(ParticleEffectLoader, EveryRequestReadsANewEffectSharingOneSound)
{
    WriteLoose("chara/fire/fire.3de", EffectText("Flame"));
    WriteLoose("chara/fire/fire.wav", BytesOf("RIFF...."));
    WriteLoose("smoke/smoke.3de", EffectText("Smoke"));
    // The text starts with a token that the reader does not accept at the top level, so this
    // effect fails at once.
    WriteLoose("bad/bad.3de", BytesOf("UID = 1"));
    MakeManager(true);

    const auto first = m_manager->LoadParticleEffect("chara\\fire");
    const auto second = m_manager->LoadParticleEffect("chara\\fire");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetName(), "chara\\fire");
    EXPECT_EQ(first->GetPath(), m_manager->GetFolder() + "chara\\fire\\fire.3de");
    EXPECT_EQ(first->GetObject(0)->name, "Flame");
    EXPECT_EQ(first->GetChangeCount(), 1);
    ASSERT_TRUE(first->GetSound().IsSet());
    EXPECT_EQ(first->GetSound().Get(), second->GetSound().Get());
    EXPECT_EQ(first->GetSound().Get(), m_manager->GetSoundMemory("chara\\fire\\fire.wav"));
    // An editor's change stays with its own effect.
    first->GetObject(0)->name = "Changed";
    EXPECT_EQ(second->GetObject(0)->name, "Flame");

    // A folder without a wave file still loads; the effect just has no sound set.
    const auto smoke = m_manager->LoadParticleEffect("smoke");
    ASSERT_TRUE(smoke);
    EXPECT_FALSE(smoke->GetSound().IsSet());

    // Emptying the boxes first ensures that the single box counted below belongs to the bad
    // effect.
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(m_manager->LoadParticleEffect("bad"));
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message is held in code page 932 and is converted to compare it with the UTF-8 literal.
    EXPECT_EQ(platform::Cp932ToUtf8(boxes[0]), "解析不能な先頭トークン【 UID 】が現れました");
    // An effect that does not exist gives null without a box, unlike one that cannot be parsed.
    EXPECT_FALSE(m_manager->LoadParticleEffect("none"));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ParticleEffectLoader, EffectsComeFromTheArchive)
{
    WriteArchive({{"rain\\rain.3de.zlb", modeltool::WriteZlbContainer(EffectText("Drop"))},
                  {"rain\\rain.wav.zlb", modeltool::WriteZlbContainer(BytesOf("RIFF"))}});
    MakeManager(false);
    const auto rain = m_manager->LoadParticleEffect("rain");
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->GetObject(0)->name, "Drop");
    ASSERT_TRUE(rain->GetSound().IsSet());
    // The size is that of the unpacked data, the four bytes of "RIFF", not of the container.
    EXPECT_EQ(rain->GetSound().Get()->GetSize(), 4);
    // The path leaves out the archive entry's .zlb ending, so it has the same form as for a loose
    // file.
    EXPECT_EQ(rain->GetPath(), m_manager->GetFolder() + "rain\\rain.3de");
}

} // namespace
