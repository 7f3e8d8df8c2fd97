/*
 * Tests the edits on an effect's flat object list, where folders are objects too and a member
 * names its folder by UID, with -1 for the top level. Fill builds a list from short specs, an edit
 * runs, and Layout turns the result into "name:parent" strings to compare. The edits take list
 * indices, not UIDs, so the two must be kept apart when adding cases. Deleting and moving are all
 * or nothing: one bad index leaves the list as it was.
 */
#include "engine3d/particles/ParticleEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;

// The parent is a folder's UID, not its index; the defaults make {"A", 1} a top-level billboard.
struct SSpec {
    std::string name;
    int uid;
    int parent = -1;
    bool folder = false;
};

// An effect of the named objects, in order.
void Fill(CParticleEffect& effect, const std::vector<SSpec>& specs)
{
    // Inserting at the current count appends; the generated name and UID are then overwritten.
    // Insertions raise the change count, so tests that compare it read their starting value after
    // Fill.
    for (const SSpec& spec : specs) {
        ASSERT_TRUE(effect.InsertNewObject(effect.GetObjectCount()));
        CParticleEffectObject& o = *effect.GetObject(effect.GetObjectCount() - 1);
        o.name = spec.name;
        o.uid = spec.uid;
        o.parentFolderUID = spec.parent;
        o.kind = spec.folder ? sealengine::kObjectFolder : sealengine::kObjectBillboard;
    }
}

// "name:parent" of every object, in order.
std::vector<std::string> Layout(const CParticleEffect& effect)
{
    std::vector<std::string> out;
    for (const CParticleEffectObject& o : effect.GetObjects())
        out.push_back(o.name + ":" + std::to_string(o.parentFolderUID));
    return out;
}

using Layouts = std::vector<std::string>;

TEST(EffectEditing, InsertNewObject)
{
    CParticleEffect effect("e", "e.3de");
    ASSERT_TRUE(effect.InsertNewObject(0));
    EXPECT_EQ(effect.GetObject(0)->uid, 1);
    EXPECT_EQ(effect.GetObject(0)->name, "Object001");
    EXPECT_EQ(effect.GetChangeCount(), 1);
    // Index 0 puts the second object before the first, and index 2 equals the count and appends.
    // Names and UIDs follow the order of creation, not the position.
    ASSERT_TRUE(effect.InsertNewObject(0));
    ASSERT_TRUE(effect.InsertNewObject(2));
    EXPECT_EQ(Layout(effect), (Layouts{"Object002:-1", "Object001:-1", "Object003:-1"}));
    EXPECT_EQ(effect.GetObject(0)->uid, 2);
    // With three objects, 5 lies past the end; refused inserts leave the change count at 3.
    EXPECT_FALSE(effect.InsertNewObject(5));
    EXPECT_FALSE(effect.InsertNewObject(-1));
    EXPECT_EQ(effect.GetChangeCount(), 3);
    for (int i = 3; i < 1000; ++i)
        ASSERT_TRUE(effect.InsertNewObject(i));
    // Numbers are padded to at least three digits, not cut to three.
    EXPECT_EQ(effect.GetObject(999)->name, "Object1000");
}

TEST(EffectEditing, DeleteObjectsRemovesExactlyTheListed)
{
    struct SCase {
        const char* what;
        std::vector<int> indices;
        bool result;
        Layouts after;
    };
    // Indices refer to the list before the call, so {0, 2} and {2, 0} both remove A and C.
    const SCase cases[] = {
        {"0, 2", {0, 2}, true, {"B:-1", "D:-1"}},
        {"2, 0", {2, 0}, true, {"B:-1", "D:-1"}},
        {"0, 0 counts once", {0, 0}, true, {"B:-1", "C:-1", "D:-1"}},
        {"0, 7 removes nothing", {0, 7}, false, {"A:-1", "B:-1", "C:-1", "D:-1"}},
        {"-1", {-1}, false, {"A:-1", "B:-1", "C:-1", "D:-1"}},
        {"nothing listed", {}, true, {"A:-1", "B:-1", "C:-1", "D:-1"}},
    };
    for (const SCase& c : cases) {
        CParticleEffect effect("e", "e.3de");
        Fill(effect, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
        const int before = effect.GetChangeCount();
        EXPECT_EQ(effect.DeleteObjects(c.indices), c.result) << c.what;
        EXPECT_EQ(Layout(effect), c.after) << c.what;
        // Deleting with an empty list succeeds, so it raises the change count too.
        EXPECT_EQ(effect.GetChangeCount(), before + (c.result ? 1 : 0)) << c.what;
    }

    // A deleted folder's members move to the top level.
    CParticleEffect effect("e", "e.3de");
    // F has UID 1, so A and G lose their parent when it goes; B stays in G, whose UID 3 is still
    // there.
    Fill(effect, {{"F", 1, -1, true}, {"A", 2, 1}, {"G", 3, 1, true}, {"B", 4, 3}});
    ASSERT_TRUE(effect.DeleteObjects({0}));
    EXPECT_EQ(Layout(effect), (Layouts{"A:-1", "G:-1", "B:3"}));
}

TEST(EffectEditing, MoveObjects)
{
    struct SCase {
        const char* what;
        // Index, in the list before the move, of the object that the moved ones will follow; -1
        // stands for the front.
        int after;
        std::vector<int> indices;
        bool result;
        Layouts layout;
    };
    // F is a folder (UID 2) holding B; G a folder (UID 5) holding E.
    const std::vector<SSpec> start = {
        {"A", 1}, {"F", 2, -1, true}, {"B", 3, 2}, {"G", 5, -1, true}, {"E", 6, 5}, {"C", 4}};
    // A moved object joins the folder of the one it lands behind: B placed after E, index 4, gets
    // E's parent 5. A member that moves along with its folder keeps it (B:2), while one left
    // behind goes to the top level (B:-1).
    const SCase cases[] = {
        {"the only member to the front", -1, {2}, true, {"B:-1", "A:-1", "F:-1", "G:-1", "E:5", "C:-1"}},
        {"below -1 acts as -1", -5, {5}, true, {"C:-1", "A:-1", "F:-1", "B:2", "G:-1", "E:5"}},
        {"a member into another folder", 4, {2}, true, {"A:-1", "F:-1", "G:-1", "E:5", "B:5", "C:-1"}},
        {"a folder with its member", 5, {1, 2}, true, {"A:-1", "G:-1", "E:5", "C:-1", "F:-1", "B:2"}},
        {"a folder without its member", 5, {1}, true, {"A:-1", "B:-1", "G:-1", "E:5", "C:-1", "F:-1"}},
        {"after past the end appends", 99, {0}, true, {"F:-1", "B:2", "G:-1", "E:5", "C:-1", "A:-1"}},
        {"an index listed twice counts once", 0, {5, 5}, true, {"A:-1", "C:-1", "F:-1", "B:2", "G:-1", "E:5"}},
        {"a bad index changes nothing", -1, {2, 9}, false, {"A:-1", "F:-1", "B:2", "G:-1", "E:5", "C:-1"}},
    };
    for (const SCase& c : cases) {
        CParticleEffect effect("e", "e.3de");
        Fill(effect, start);
        const int before = effect.GetChangeCount();
        EXPECT_EQ(effect.MoveObjects(c.after, c.indices), c.result) << c.what;
        EXPECT_EQ(Layout(effect), c.layout) << c.what;
        EXPECT_EQ(effect.GetChangeCount(), before + (c.result ? 1 : 0)) << c.what;
    }
    // Nothing to move in an empty effect is a failure, unlike the empty delete above.
    CParticleEffect empty("e", "e.3de");
    EXPECT_FALSE(empty.MoveObjects(-1, {}));
}

TEST(EffectEditing, MoveObjectsIntoFolder)
{
    struct SCase {
        const char* what;
        // Index of the folder; the layouts show its UID, 2.
        int folder;
        std::vector<int> indices;
        bool result;
        Layouts layout;
    };
    // Moved objects land directly behind the folder, before its present members and in the listed
    // order: {3, 3, 0} gives C, A, then B. F itself goes from index 1 to 0 when A leaves its place
    // in front.
    const SCase cases[] = {
        {"A into F", 1, {0}, true, {"F:-1", "A:2", "B:2", "C:-1"}},
        {"C into F", 1, {3}, true, {"A:-1", "F:-1", "C:2", "B:2"}},
        {"twice listed", 1, {3, 3, 0}, true, {"F:-1", "C:2", "A:2", "B:2"}},
        {"not a folder", 0, {3}, false, {"A:-1", "F:-1", "B:2", "C:-1"}},
        {"the folder itself", 1, {1}, false, {"A:-1", "F:-1", "B:2", "C:-1"}},
        {"a bad index after a good one", 1, {0, 4}, false, {"A:-1", "F:-1", "B:2", "C:-1"}},
        {"a folder out of range", 4, {0}, false, {"A:-1", "F:-1", "B:2", "C:-1"}},
    };
    for (const SCase& c : cases) {
        CParticleEffect effect("e", "e.3de");
        Fill(effect, {{"A", 1}, {"F", 2, -1, true}, {"B", 3, 2}, {"C", 4}});
        EXPECT_EQ(effect.MoveObjectsIntoFolder(c.folder, c.indices), c.result) << c.what;
        EXPECT_EQ(Layout(effect), c.layout) << c.what;
    }
}

TEST(EffectEditing, RenameObjectFollowsExactReferences)
{
    CParticleEffect effect("e", "e.3de");
    Fill(effect, {{"E1", 1}, {"X", 2}, {"Y", 3}, {"Z", 4}});
    effect.GetObject(1)->referenceEmitter = "E1";
    effect.GetObject(1)->goalEmitterName = "E1";
    effect.GetObject(1)->targetName = "E1";
    // A longer name and one in other case: matching by prefix or ignoring case would wrongly
    // change these two.
    effect.GetObject(2)->referenceEmitter = "E10";
    effect.GetObject(3)->referenceEmitter = "e1";
    const int before = effect.GetChangeCount();
    ASSERT_TRUE(effect.RenameObject(0, "E2"));
    EXPECT_EQ(effect.GetObject(0)->name, "E2");
    EXPECT_EQ(effect.GetObject(1)->referenceEmitter, "E2");
    EXPECT_EQ(effect.GetObject(1)->goalEmitterName, "E2");
    EXPECT_EQ(effect.GetObject(1)->targetName, "E2");
    EXPECT_EQ(effect.GetObject(2)->referenceEmitter, "E10");
    EXPECT_EQ(effect.GetObject(3)->referenceEmitter, "e1");
    // Unlike inserting, deleting and moving, a rename leaves the change count alone.
    EXPECT_EQ(effect.GetChangeCount(), before);
    EXPECT_FALSE(effect.RenameObject(4, "W"));
}

// The check passes when the object and the folders above it all satisfy the predicate. Here A sits
// in G (UID 2), which sits in F (UID 1).
TEST(EffectEditing, CheckFolderChain)
{
    CParticleEffect effect("e", "e.3de");
    Fill(effect, {{"F", 1, -1, true}, {"G", 2, 1, true}, {"A", 3, 2}, {"B", 4, 77}, {"L1", 5, 6, true}, {"L2", 6, 5, true}});
    const auto visible = [](const CParticleEffectObject& o) { return o.visible; };
    EXPECT_TRUE(effect.CheckFolderChain(2, visible));
    // A and G are still visible; hiding F at the top is enough to fail A.
    effect.GetObject(0)->visible = false;
    EXPECT_FALSE(effect.CheckFolderChain(2, visible));
    EXPECT_TRUE(effect.CheckFolderChain(3, visible)) << "a missing parent folder tests the object alone";
    effect.GetObject(3)->visible = false;
    EXPECT_FALSE(effect.CheckFolderChain(3, visible));
    // There are six objects, so 6 is one past the last; an index out of range gives false.
    EXPECT_FALSE(effect.CheckFolderChain(6, visible));
    EXPECT_FALSE(effect.CheckFolderChain(-1, visible));
    // A chain that loops ends.
    EXPECT_TRUE(effect.CheckFolderChain(4, visible));
    // L1 and L2 are each other's parent. From L1 the walk must still test L2 before it ends, so
    // hiding L2 turns the result to false.
    effect.GetObject(5)->visible = false;
    EXPECT_FALSE(effect.CheckFolderChain(4, visible));
}

} // namespace
