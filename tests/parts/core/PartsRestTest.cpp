// Parts at rest: a part whose values and whose parent's blender stayed the
// same keeps its blender, its sprites keep what they were given and the
// layer keeps its input order. Each step below changes one thing a part's
// look or place depends on; the scene updated frame after frame must then
// hold, byte for byte, what a scene built afresh with every change so far
// holds after a single update.
#include "graphics/ririduri/Sprite.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/ZSortData.h"
#include "parts/core/ZSortOrder.h"
#include "parts/sprites/CGSprite.h"
#include "tests/parts/core/EngineSpriteBytes.h"
#include "tests/parts/core/PartsStackFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIControllerStack;

// The root component's number. The camera and child-order steps edit it, and Build hands it and
// the number after it to InsertController, so the parts start at 10, clear of both.
constexpr int kRoot = 1;

// The part's state sprite, a CG sprite.
partsengine::CCGSprite& CGOf(CGUIControllerStack& stack, int number, int state)
{
    // The cast is unchecked, so the state must really hold a CG sprite. Once the step that puts a
    // gauge into state 1 of part 12 has run, this must not be asked for that state.
    auto* view = stack.GetList().GetComponent(number)->EnsurePartsView();
    return *static_cast<partsengine::CCGSprite*>(view->GetLLParts().GetSprite(state));
}

// Every part's sprites and screen place, then the layer's input order.
std::string SceneBytes(CGUIControllerStack& stack)
{
    // Two scenes never share parts or records, so the string holds numbers and values instead of
    // addresses. Each record opens with the part's number, which tells in a failure whose bytes
    // follow.
    std::string bytes;
    stack.ForEachComponent([&](CGUIComponent* part) {
        bytes += "part " + std::to_string(part->GetNumber()) + ":";
        float x = 0.0f, y = 0.0f;
        part->GetScreenPos(x, y);
        // Raw bytes make the comparison exact: a last-bit rounding difference fails, and so does
        // -0.0 against 0.0, which == would let pass.
        bytes.append(reinterpret_cast<const char*>(&x), sizeof(x));
        bytes.append(reinterpret_cast<const char*>(&y), sizeof(y));
        // The view is asked for without making one, so that looking at a scene does not change it.
        // A part without a view adds just its number and place.
        if (auto* view = part->GetPartsView()) {
            bytes += "state " + std::to_string(view->GetLLParts().GetShownState());
            // State 0 is left out; the states from 1 on are written whether shown or not, so a
            // stale sprite in a state that is not on show is found too.
            for (int state = 1; state < partsengine::CLLParts::kStateCount; ++state) {
                bytes += " sound " + view->GetLLParts().GetStateSoundName(state) + ":";
                std::vector<partsengine::CSpriteSurface*> surfaces;
                view->GetLLParts().GetSprite(state)->CollectSprites(surfaces);
                // A surface with no engine sprite still writes "none", so a surface that appears,
                // vanishes or loses its sprite changes the string.
                for (const partsengine::CSpriteSurface* surface : surfaces)
                    bytes += surface->GetSprite() ? partstest::EngineSpriteBytes(*surface->GetSprite()) : std::string("none");
            }
        }
    });
    // The layer's order is written as part numbers because the sort records of the live and the
    // fresh scene lie at different addresses.
    bytes += "order:";
    for (const partsengine::CZSortData* record : stack.GetCurrentController()->GetSortedParts())
        bytes += std::to_string(record->GetPart()->GetNumber()) + ",";
    return bytes;
}

// The layer's keys collected from the tree as it stands and sorted.
std::vector<partsengine::CZSortData*> SortedAfresh(CGUIControllerStack& stack)
{
    // The records come in tree order, and that starting order matters: it decides where records
    // with equal keys end up after the sort below.
    std::vector<partsengine::CZSortData*> records;
    stack.GetCurrentController()->GetRoot()->CollectZSortData(records);
    // std::sort is not stable, but the same library gives the same result for the same starting
    // sequence and comparison. The layer's kept order can therefore be held to this one even for
    // ties, as long as it stands for the same tree order.
    std::sort(records.begin(), records.end(), [](const partsengine::CZSortData* a, const partsengine::CZSortData* b) {
        return partsengine::CZSortData::IsBefore(*a, *b);
    });
    return records;
}

// Adds two pictures of different sizes to the stack fixture. The live scene and the fresh ones
// show the same two surfaces, so a difference in the bytes comes from the parts and not from the
// pictures.
class PartsRest : public partstest::PartsStackTest {
protected:
    void SetUp() override
    {
        // The base comes first, since it sets up the surface factory that the next line asks for.
        partstest::PartsStackTest::SetUp();
        ISurfaceFactory* surfaces = GetSurfaceFactory();
        // 32 x 32 against 48 x 16: changing from one picture to the other alters both width and
        // height, so a size kept from the old picture shows.
        m_square = surfaces->Create(32, 32, 32);
        m_wide = surfaces->Create(48, 16, 32);
        surfaces->Release();
    }
    void TearDown() override
    {
        // The fixture gives up its own references while the stack and the surface factory's
        // surroundings still stand; the base takes those down last.
        m_square->Release();
        m_wide->Release();
        partstest::PartsStackTest::TearDown();
    }

    using Change = std::function<void(CGUIControllerStack&)>;

    // A root with a tree 10 > 11 > 12, two parts 13 and 14 on one place
    // (a tie in the input order) and a part 15 without a picture.
    void Build(CGUIControllerStack& stack)
    {
        stack.InsertController(kRoot + 1, kRoot, -1);
        // Asking the list for a number makes the part if there is none. Each part gets a place of
        // its own, for example 10 at (70, 30) and 12 at (84, 36), until 14 is moved below.
        for (int number = 10; number <= 15; ++number) {
            CGUIComponent* part = stack.GetList().GetComponent(number);
            if (number != 15)
                CGOf(stack, number, 1).GetSpriteSurface().SetSurface(m_square);
            part->SetPos(float(number * 7), float(number * 3));
        }
        stack.GetList().GetComponent(10)->GetTreeUnit().InsertChild(0, 11);
        stack.GetList().GetComponent(11)->GetTreeUnit().InsertChild(0, 12);
        // Part 14 leaves (98, 42) for (91, 39), the place of 13. With equal places their order
        // hangs on the tree alone, which the reordering step later relies on.
        stack.GetList().GetComponent(14)->SetPos(13 * 7, 13 * 3);
        // Part 11 gets a second picture, in state 2, for the step that later sets its visual state
        // to 2.
        CGOf(stack, 11, 2).GetSpriteSurface().SetSurface(m_wide);
    }

    static void Update(CGUIControllerStack& stack) { stack.Update(16, 16, true, 1.0f, 1.0f); }
    static CGUIComponent& At(CGUIControllerStack& stack, int number) { return *stack.GetList().GetComponent(number); }

    // The fixture holds one reference to each picture from SetUp to TearDown, longer than any
    // scene of a test lives.
    ISurface* m_square = nullptr;
    ISurface* m_wide = nullptr;
};

TEST_F(PartsRest, ARestingSceneHoldsWhatAFreshUpdateGivesAfterEveryChange)
{
    // A step runs once on the live scene and again on each fresh scene from then on. It must
    // therefore set fixed values instead of adding to old ones, and find its parts by number in
    // the stack it is given. Order counts as well: later steps build on what earlier ones left, so
    // a step put in between changes the scene for those after it.
    const std::vector<SRestStep> steps = {
        {"at rest", [](CGUIControllerStack&) {}},
        {"parent moved", [](CGUIControllerStack& s) { At(s, 10).SetPos(40.0f, 50.0f); }},
        {"child scaled and turned",
         [](CGUIControllerStack& s) {
             // Nothing of part 12 is touched here, yet it hangs under 11, so it must not go on
             // resting on the blender it took from its parent before.
             At(s, 11).EditModel().scaleX = 2.0f;
             At(s, 11).EditModel().rotationZ = 30.0f;
         }},
        {"grandchild tilted", [](CGUIControllerStack& s) { At(s, 12).EditModel().rotationY = 20.0f; }},
        {"origin and flip",
         [](CGUIControllerStack& s) {
             At(s, 13).EditModel().originMode = 5;
             At(s, 13).EditModel().horizontalFlip = true;
         }},
        {"parent's colours and alpha",
         [](CGUIControllerStack& s) {
             At(s, 10).EditModel().multiplyColor = {200, 100, 50};
             At(s, 10).EditModel().addColor = {5, 6, 7};
             At(s, 10).EditModel().alpha = 128;
         }},
        {"parent hidden", [](CGUIControllerStack& s) { At(s, 10).EditModel().shown = false; }},
        {"parent shown", [](CGUIControllerStack& s) { At(s, 10).EditModel().shown = true; }},
        {"display area", [](CGUIControllerStack& s) { At(s, 13).EditModel().displayArea = {2, 3, 10, 12}; }},
        {"area in the picture", [](CGUIControllerStack& s) { CGOf(s, 14, 1).SetArea({4, 5, 8, 9}); }},
        {"area moved", [](CGUIControllerStack& s) { CGOf(s, 14, 1).SetArea({6, 5, 8, 9}); }},
        {"picture loaded late",
         [this](CGUIControllerStack& s) { CGOf(s, 15, 1).GetSpriteSurface().SetSurface(m_square); }},
        {"picture of another size",
         [this](CGUIControllerStack& s) { CGOf(s, 13, 1).GetSpriteSurface().SetSurface(m_wide); }},
        {"own visibility of a picture",
         [](CGUIControllerStack& s) { CGOf(s, 15, 1).GetSpriteSurface().SetShown(false); }},
        {"mipmaps", [](CGUIControllerStack& s) { At(s, 13).EditModel().mipmap = true; }},
        {"mipmapped picture on a new engine sprite",
         [this](CGUIControllerStack& s) { CGOf(s, 13, 1).GetSpriteSurface().RenewSurface(m_square); }},
        {"cursor state",
         [](CGUIControllerStack& s) {
             At(s, 11).EditModel().clickAllowed = true;
             At(s, 11).GetView()->SetVisualState(2);
         }},
        {"look held", [](CGUIControllerStack& s) { At(s, 11).EditModel().lookHeld = true; }},
        {"look let go", [](CGUIControllerStack& s) { At(s, 11).EditModel().lookHeld = false; }},
        {"sound name", [](CGUIControllerStack& s) { At(s, 13).EditModel().SetSoundName(2, "ping"); }},
        {"sound name of the plain part set apart",
         [](CGUIControllerStack& s) { At(s, 13).GetPartsView()->GetLLParts().SetStateSoundName("pong", 2); }},
        {"one sound name on two parts",
         [](CGUIControllerStack& s) {
             At(s, 12).EditModel().SetSoundName(3, "click");
             At(s, 13).EditModel().SetSoundName(3, "click");
         }},
        {"a state's sprite replaced",
         [](CGUIControllerStack& s) { At(s, 12).EnsurePartsView()->EnsureSprite(partsengine::kSpriteHGauge, 1); }},
        {"picture's pixels made its own",
         [](CGUIControllerStack& s) {
             // Part 13 shows m_square at this point, a surface that other parts and all the scenes
             // share. The fill has to land in pixels of its own, or the colour would turn up in
             // those parts and in later fresh scenes too.
             CGOf(s, 13, 1).GetSpriteSurface().SetArea({0, 0, 20, 10});
             CGOf(s, 13, 1).GetSpriteSurface().FillColor(0, 0, 4, 4, 1, 2, 3);
         }},
        {"another camera", [](CGUIControllerStack& s) { At(s, kRoot).EditModel().projection.Edit().Setup(800, 600, 45.0f); }},
        {"tied parts reordered", [](CGUIControllerStack& s) { At(s, kRoot).EditModel().MoveChildNumber(14, 0); }},
        {"z order", [](CGUIControllerStack& s) { At(s, 14).EditModel().SetZ(-1); }},
        {"new parent", [](CGUIControllerStack& s) { At(s, 13).GetTreeUnit().InsertChild(0, 12); }},
        {"clip", [](CGUIControllerStack& s) {
             At(s, 10).EditModel().clipEnabled = true;
             At(s, 10).EditModel().clip = {1, 2, 20, 30};
         }},
        {"gaze", [](CGUIControllerStack& s) { At(s, 13).EditModel().gazeUpdate = true; }},
        {"alpha clipper", [](CGUIControllerStack& s) { At(s, 11).EditModel().alphaClipperPart = 15; }},
        {"clipper's picture replaced",
         [this](CGUIControllerStack& s) { CGOf(s, 15, 1).GetSpriteSurface().SetSurface(m_wide); }},
        {"clipper dropped", [](CGUIControllerStack& s) { At(s, 11).EditModel().alphaClipperPart = 0; }},
        {"part deleted", [](CGUIControllerStack& s) { s.GetList().DeleteComponent(14); }},
        {"its number made again under another parent",
         [this](CGUIControllerStack& s) {
             // The step before deleted 14. The number now returns under 10 instead of the root and
             // with the wide picture, so anything still kept for the old part under that number
             // would show.
             At(s, 10).GetTreeUnit().InsertChild(0, 14);
             CGOf(s, 14, 1).GetSpriteSurface().SetSurface(m_wide);
         }},
        {"camera back", [](CGUIControllerStack& s) { At(s, kRoot).EditModel().projection.Edit().Setup(640, 480, 30.0f); }},
        // Updated once more, then held with its subtree: their keys are
        // still listed.
        {"held from the next frame", [](CGUIControllerStack& s) { At(s, 10).EditModel().updateLock = 1; }},
        {"held part moved", [](CGUIControllerStack& s) { At(s, 10).EditModel().SetZ(3); }},
    };

    const auto build = [this](CGUIControllerStack& s) { Build(s); };
    ExpectEachStepRestsAsAFreshScene(steps, build, [](CGUIControllerStack& live, CGUIControllerStack& fresh, int frame) {
        // The two checks find different faults. The bytes compare the live scene with the fresh
        // one; the second line compares record addresses within the live scene, so a kept order
        // must list the very records the tree holds now. Frame 0 is the frame of the change, frame
        // 1 the one at rest.
        EXPECT_EQ(SceneBytes(live), SceneBytes(fresh)) << "frame " << frame;
        EXPECT_EQ(live.GetCurrentController()->GetSortedParts(), SortedAfresh(live)) << "frame " << frame;
    });
}

// The message window's state comes with every frame, not from a part: a
// layer whose parts rest must still follow it when it changes, and hold
// what a scene updated once under it holds.
TEST_F(PartsRest, FollowsTheMessageWindowOfEachFrame)
{
    // The last three arguments of the stack's Update, in their order.
    struct SWindow {
        bool shown;
        float colorRate;
        float alphaRate;
    };
    // Equal neighbours, such as frames 0 and 1 or 5 and 6, let the parts rest; the others change
    // one value or more. Frames 8 and 9 differ just in the sign of zero: -0.0f == 0.0f holds
    // though the bytes differ, so a layer that looks for changes with == may keep results made
    // from the other zero.
    const SWindow frames[] = {
        {true, 1.0f, 1.0f},  {true, 1.0f, 1.0f},    {false, 1.0f, 1.0f}, {true, 1.0f, 1.0f},
        {true, 0.5f, 1.0f},  {true, 0.5f, 0.25f},   {true, 0.5f, 0.25f}, {true, 1.0f, 0.25f},
        {true, 1.0f, -0.0f}, {true, 1.0f, 0.0f},    {true, 1.0f, 1.0f},
    };
    // Parts 11 and 13 are linked to the window, one inside the tree and one beside it, while the
    // rest stay unlinked. A window change thus has to reach some parts and leave others alone.
    const auto build = [this](CGUIControllerStack& s) {
        Build(s);
        for (int number : {11, 13}) {
            At(s, number).EditModel().messageWindowShowLink = true;
            At(s, number).EditModel().messageWindowEffectLink = true;
        }
    };
    const auto update = [](CGUIControllerStack& s, const SWindow& w) {
        s.Update(16, 16, w.shown, w.colorRate, w.alphaRate);
    };
    // The live stack is not updated before the loop, so frame 0 is the first update for both
    // scenes. What was kept comes into play from frame 1 on.
    build(Stack());
    int frame = 0;
    for (const SWindow& window : frames) {
        update(Stack(), window);
        // Declared before the stack that takes its address, so it is destroyed after it.
        partsengine::CGUIMessageList freshMessages;
        CGUIControllerStack fresh(&freshMessages, &factory);
        build(fresh);
        update(fresh, window);
        EXPECT_EQ(SceneBytes(Stack()), SceneBytes(fresh)) << "frame " << frame;
        ++frame;
    }
}

// The input order of keys with many ties, against the sort of the records
// themselves; kept orders serve other records with the same keys.
TEST(PartsZSortOrder, GivesTheOrderOfSortingTheRecordsEvenForEqualKeys)
{
    partsengine::CProjection projection(640, 480, 30.0f);
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // One order object serves all the counts, so what it kept for one list also meets lists of
    // another length.
    partsengine::CZSortOrder order;
    // Common std::sort implementations handle short ranges by plain insertion, up to 16 elements
    // in libstdc++, and may place ties differently above that. The counts lie on both sides of
    // such a limit, with 0 and 1 as the edge cases.
    for (const int count : {0, 1, 5, 16, 17, 40, 300}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<partsengine::CZSortData>> records;
        std::vector<partsengine::CZSortData*> pointers;
        // Four values across, three down and three for z give at most 36 different keys, so lists
        // of 40 and 300 are bound to hold ties.
        const auto place = [&](partsengine::CZSortData& record) {
            partsengine::CPartsModelBlender blender;
            blender.SetProjection(projection);
            blender.Translate(float(random() % 4 * 10), float(random() % 3 * 10));
            record.UpdateFrom(int(random() % 3), blender, 1.0f);
        };
        // Each record has its own allocation, so the addresses in pointers stay good while records
        // grows.
        for (int i = 0; i < count; ++i) {
            records.push_back(std::make_unique<partsengine::CZSortData>());
            place(*records.back());
            pointers.push_back(records.back().get());
        }
        // Takes the list by value: the caller's list keeps its order, and the sort starts from the
        // same sequence that CZSortOrder was given, without which ties could not be compared.
        const auto sorted = [](std::vector<partsengine::CZSortData*> list) {
            std::sort(list.begin(), list.end(), [](const partsengine::CZSortData* a, const partsengine::CZSortData* b) {
                return partsengine::CZSortData::IsBefore(*a, *b);
            });
            return list;
        };
        // Sorted, kept for the same keys of other records, sorted anew after
        // one key changed.
        std::vector<partsengine::CZSortData*> list = pointers;
        // Sort reorders the list in place, so it works on a copy and pointers stays in the order
        // of creation.
        order.Sort(list);
        EXPECT_EQ(list, sorted(pointers));
        std::vector<partsengine::CZSortData> copies;
        copies.reserve(pointers.size());
        for (const partsengine::CZSortData* record : pointers)
            copies.push_back(*record);
        // Addresses are taken after the last copy is in place, so none is left dangling by a
        // growing vector.
        std::vector<partsengine::CZSortData*> others;
        for (partsengine::CZSortData& copy : copies)
            others.push_back(&copy);
        // The same keys in the same sequence, but other records. An order kept as positions can be
        // used again here; one kept as addresses would hand back the first records.
        list = others;
        order.Sort(list);
        EXPECT_EQ(list, sorted(others));
        // An empty list has no record to change, and front() and back() would be undefined on it.
        if (count > 0) {
            // The new key may by chance equal the old one; the expected order is worked out
            // afresh, so the check holds either way.
            place(*records[std::size_t(count) / 2]);
            list = pointers;
            order.Sort(list);
            EXPECT_EQ(list, sorted(pointers));
            // The same records again, after one key was written over by a
            // copy and after one was placed anew.
            *records.front() = *records.back();
            // The addresses are those of the sort before, so comparing pointers cannot reveal the
            // change; the keys have to be looked at. With a count of 1 the record was assigned to
            // itself and nothing changed.
            list = pointers;
            order.Sort(list);
            EXPECT_EQ(list, sorted(pointers));
            place(*records.back());
            list = pointers;
            order.Sort(list);
            EXPECT_EQ(list, sorted(pointers));
        }
    }
}

} // namespace
