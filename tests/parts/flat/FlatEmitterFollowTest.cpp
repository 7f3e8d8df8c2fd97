// Particles of a Flat shown by a part, under a layer that moves, turns and
// fades: which of the emitter's placements each follow mode and link
// gives them.
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "tests/parts/flat/FlatEmitterSupport.h"
#include "tests/parts/flat/FlatPartsFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace flattest;
using partsengine::CFlatSprite;

constexpr int kPart = 1000;

class FlatEmitterFollow : public CFlatPartsTest {
protected:
    // The emitter with its follow mode and every link set to the value,
    // shown by a part at a fractional position; one particle, born at
    // frame 0, that keeps still. The layer moves 10 to the right, turns 10
    // degrees and loses 20 of alpha a frame; a frame a second.
    CFlatSprite* Show(std::int32_t followMode, std::int32_t link)
    {
        SEmitterFlat spec;
        spec.header.framesPerSecond = 1;
        spec.frames = 30;
        spec.emitter = PlainEmitter(1, 20);
        spec.emitter.followMode = followMode;
        SFlatEmitterValues& e = spec.emitter;
        for (std::int32_t* value : {&e.positionLink, &e.originLink, &e.alphaLink, &e.rotationLink, &e.scaleLink,
                                    &e.addColorLink, &e.multiplyColorLink, &e.drawFilterLink,
                                    &e.reverseLeftRightLink, &e.reverseTopBottomLink})
            *value = link;
        spec.key = [](int i) {
            CFlatKeyDataGraphic key;
            key.positionX = 100.0f + 10.0f * float(i);
            key.positionY = 50.0f;
            key.rotationZ = 10.0f * float(i);
            key.alpha = 255 - 20 * i;
            return key;
        };
        WriteArchive({{"fx", WriteEmitterFlat(spec)}});
        CFlatSprite* sprite = Sprite(kPart);
        EXPECT_TRUE(sprite->LoadFlat("fx"));
        Engine().GetMainScene().GetComponent(kPart)->SetPos(10.25f, 20.5f);
        frame.Update(0);
        return sprite;
    }
    // Game frames until the Flat shows the frame.
    void PlayTo(CFlatSprite* sprite, int flatFrame)
    {
        while (sprite->GetCurrentFrame() < flatFrame)
            frame.Update(1000);
    }
    static const partsengine::CFlatEmitterView* Emitter(CFlatSprite* sprite)
    {
        return EmitterOf(*sprite->GetView().GetRoot());
    }
};

struct SPlacement {
    float x, y;
    float degrees;
    int alpha;
};

SPlacement PlacementOf(const ririduri::CSprite& sprite)
{
    const float dx = sprite.projected[1].x - sprite.projected[0].x;
    const float dy = sprite.projected[1].y - sprite.projected[0].y;
    return {sprite.projected[0].x, sprite.projected[0].y, std::atan2(dy, dx) * 180.0f / 3.14159265f, sprite.alpha};
}

TEST_F(FlatEmitterFollow, EachModeAndLinkPlacesTheParticleFromTheEmitterNowAtBirthOrNotAtAll)
{
    // At frame 5 the layer stands at (150, 50), turned 50 degrees, alpha
    // 155; at the particle's birth at (100, 50), unturned, opaque.
    const SPlacement now{160.25f, 70.5f, 50.0f, 155};
    const SPlacement birth{110.25f, 70.5f, 0.0f, 255};
    const SPlacement neutral{0.0f, 0.0f, 0.0f, 255};
    struct SCase {
        std::int32_t mode;
        std::int32_t link;
        SPlacement expected;
    };
    for (const SCase& c : std::vector<SCase>{{0, 1, now},
                                             {0, 2, birth},
                                             {0, 0, neutral},
                                             {0, 7, birth},
                                             {1, 0, now},
                                             {1, 2, now},
                                             {2, 0, birth},
                                             {2, 1, birth}}) {
        CFlatSprite* sprite = Show(c.mode, c.link);
        PlayTo(sprite, 5);
        const auto shown = ShownParticles(*sprite->GetView().GetRoot());
        ASSERT_EQ(shown.size(), 1u) << c.mode << "/" << c.link;
        const SPlacement got = PlacementOf(*shown[0]);
        const std::string where = "mode " + std::to_string(c.mode) + ", link " + std::to_string(c.link);
        // The part's quarter and half pixel survive the capture.
        EXPECT_NEAR(got.x, c.expected.x, 0.01) << where;
        EXPECT_NEAR(got.y, c.expected.y, 0.01) << where;
        EXPECT_NEAR(got.degrees, c.expected.degrees, 0.01) << where;
        EXPECT_EQ(got.alpha, c.expected.alpha) << where;
        EXPECT_TRUE(sprite->LoadFlat(""));
    }
}

TEST_F(FlatEmitterFollow, AHiddenPartRecordsNothingAndShowsNoParticles)
{
    CFlatSprite* sprite = Show(0, 2);
    PlayTo(sprite, 3);
    ASSERT_EQ(Emitter(sprite)->GetHistorySize(), 4u);
    partsengine::CGUIComponent* part = Engine().GetMainScene().GetComponent(kPart);
    part->EditModel().shown = false;
    frame.Update(1000);
    frame.Update(1000);
    EXPECT_EQ(Emitter(sprite)->GetHistorySize(), 4u);
    EXPECT_EQ(Emitter(sprite)->GetLastFrame(), 3);
    EXPECT_TRUE(ShownParticles(*sprite->GetView().GetRoot()).empty());
    EXPECT_EQ(ririduri::GetCurrentDrawList()->GetCount(), 0u);

    part->EditModel().shown = true;
    frame.Update(1000);
    EXPECT_EQ(Emitter(sprite)->GetHistorySize(), 5u);
    EXPECT_EQ(ShownParticles(*sprite->GetView().GetRoot()).size(), 1u);
}

TEST_F(FlatEmitterFollow, SwitchingTheLayerOffAndOnStartsTheHistoryAfresh)
{
    CFlatSprite* sprite = Show(0, 2);
    PlayTo(sprite, 3);
    sprite->SetLayerEnabled("fx", false);
    frame.Update(1000);
    EXPECT_EQ(Emitter(sprite), nullptr);
    sprite->SetLayerEnabled("fx", true);
    frame.Update(1000);
    ASSERT_NE(Emitter(sprite), nullptr);
    EXPECT_EQ(Emitter(sprite)->GetHistorySize(), 1u);
    // The particle born at frame 0 now hangs from the oldest state there
    // is: the one of frame 5.
    const auto shown = ShownParticles(*sprite->GetView().GetRoot());
    ASSERT_EQ(shown.size(), 1u);
    const SPlacement got = PlacementOf(*shown[0]);
    EXPECT_NEAR(got.x, 160.25f, 0.01);
    EXPECT_NEAR(got.degrees, 50.0f, 0.01);
}

} // namespace
