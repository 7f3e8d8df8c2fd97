/*
 * Runs tables of actions against a layer view and compares what each step showed with an expected
 * record. Each case gets a freshly loaded Flat and a view with its own sound manager and sound
 * proxy, and its actions run in order. Steps and refreshes are recorded and compared, while the
 * other actions change the view, the state or the proxy for the steps after them. Frames are read
 * from marks in the pictures and sounds from the level heard, so one record covers drawing,
 * nesting, sounds and stopping together.
 */
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsSound.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatProxyData.h"
#include "tests/parts/core/PartsFrameSound.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"
#include "tests/sound/engine/SoundEngineFixture.h"

#include <string>
#include <vector>

namespace {

using namespace flattest;
using flattool::MakeScriptKey;
using partsengine::CFlatLayerView;
using partsengine::CFlatProxyData;
using partsengine::CPartsModelBlender;

// What one step (or refresh) showed: the frame, the frame offsets its
// marked pictures drew (-1: not drawn in this step, or no such picture),
// the sounds it started (one bit each, see kSound...), and whether playback
// stopped.
struct SRecord {
    int frame;
    int drawn;
    // Counted in the nested time line's own frames: 0 when the outer frame is 10 and the nesting
    // layer starts there.
    int nested;
    int sounds;
    bool stopped;

    // Compares all five fields, so a step fails on a single wrong one.
    bool operator==(const SRecord&) const = default;
};

// GoogleTest picks this up to print both records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SRecord& r)
{
    return out << "{frame " << r.frame << ", drawn " << r.drawn << ", nested " << r.nested << ", sounds "
               << r.sounds << (r.stopped ? ", stopped}" : "}");
}

// The Flat's sounds "a" and "b", its own sound "" and the game's sound "r",
// each heard at a level of its own, so that a step's peak tells which
// started.
constexpr int kSoundA = 1;
constexpr int kSoundB = 2;
constexpr int kSoundOwn = 4;
// Sounds started together add up without ambiguity: b and r give 2 + 8 = 10, heard at 10000. The
// loudest sample, 2000 x 8 = 16000, still fits 16 bits.
constexpr int kSoundR = 8;
// A sound is heard at half its level (the effects' factor), 1000 a bit.
Bytes SoundOf(int bit) { return soundtest::LevelWav(std::int16_t(2000 * bit), 441); }

enum EAction { kStep, kRefresh, kSeek, kHide, kShow, kOff, kOn, kReplaceA, kRemoveA };

// A field matters just for the actions named beside it; the defaults allow short forms such as
// {kHide}.
struct SAction {
    EAction action;
    int value = 0;          // kSeek
    const char* layer = ""; // kOff, kOn
    SRecord expected = {};  // kStep, kRefresh
};

SAction Step(SRecord expected) { return {kStep, 0, "", expected}; }
// The next step shows the frame sought itself: after Seek(9) it records frame 9, not 10. Frames
// outside the time line may be given: with 100 frames, -5 leads to 0 and 1000 to 99.
SAction Seek(int frame) { return {kSeek, frame}; }

struct SCase {
    const char* what;
    STimeLine timeLine;
    std::vector<SAction> actions;
    bool ownSound = false;
};

// The time line nested by the layer "inner": a marked picture over 50
// frames.
const STimeLine kInner{{MarkedLayer("ipic", "p", 0, 50)}};

// Clears the red that marks each frame of the nesting layer. Otherwise the outer mark could mix
// with the one read from the nested picture, which has to tell the inner frame alone.
SLayer NestingLayer(std::int32_t first, std::int32_t count)
{
    SLayer layer = MarkedLayer("inner", "tl", first, count);
    for (auto& keys : layer.frames)
        keys[0].addRed = 0;
    return layer;
}

class FlatLayerViewSteps : public ::testing::Test {
protected:
    FlatLayerViewSteps()
        : m_frame(testsupport::CPartsFrameFixture::SOptions()), m_sound(m_frame, {{"r.wav", SoundOf(kSoundR)}})
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.IsStarted());
        ASSERT_TRUE(m_sound.IsStarted());
    }

    // Every case shares one library: the picture "p", the sounds "a" and "b", and the nested time
    // line "tl". The sound named "" is added after loading, for the cases that ask for it. A
    // failed load is returned as it is, for the caller to assert on.
    FlatRef Flat(const SCase& c)
    {
        using namespace flattool;
        FlatRef flat =
            LoadFlat(WriteFlat(c.timeLine, {TextureEntry("p", PngOf(4, 4)), SoundEntry("a", SoundOf(kSoundA)),
                                            SoundEntry("b", SoundOf(kSoundB)),
                                            TimeLineEntry("tl", WriteTimeLinePayload(kInner, 15))}));
        const Bytes own = SoundOf(kSoundOwn);
        if (flat && c.ownSound)
            flat->AddSound("", own.data(), int(own.size()));
        return flat;
    }

    int Heard() { return m_sound.HeardFlatSounds(); }

    // Declared before m_sound, which is built on it and so has to be destroyed first.
    testsupport::CPartsFrameFixture m_frame;
    partstest::CPartsFrameSound m_sound;
};

// Relies on the order of the collected surfaces: the first is the case's own picture, the second
// the nested one. A surface that is not there counts as -1, like one not drawn.
SRecord Record(CFlatLayerView& view, int sounds)
{
    std::vector<partsengine::CSpriteSurface*> pictures;
    view.CollectSurfaces(pictures);
    const int drawn = pictures.size() > 0 ? TakeMark(*pictures[0]) : -1;
    const int nested = pictures.size() > 1 ? TakeMark(*pictures[1]) : -1;
    return {view.GetCurrentFrame(), drawn, nested, sounds, view.IsStopped()};
}

// Hiding and switching off differ. While hidden, the view still moves and marks its picture, but
// sound keys pass silently, and a refresh after showing does not make up for the one missed at
// frame 1. A layer switched off takes no part at all: the stop at frame 2 is passed, and the
// nested time line begins at 0 when its layer comes back at frame 3.
TEST_F(FlatLayerViewSteps, StepsJumpsStopsSeeksNestingSwitchesAndSounds)
{
    // Starts at frame 0, so the drawn offset equals the frame. It has to stay the first layer of a
    // case, since Record takes the first surface for it.
    const auto pic = [](int count) { return MarkedLayer("pic", "p", 0, count); };
    // In the loop case the step from 4 reaches 5, jumps to 8 and is sent back to 5, where it has
    // already been; it ends at 8 undrawn, and the next step goes on to 9. In the stop case the
    // sound at 20 is silent when playback stops there, and is heard after a seek to 20, which also
    // clears the stop. In the nesting case the inner time line counts steps shown, not outer
    // frames: after a seek from 11 to 19 it stands at 2, not 9.
    const SCase cases[] = {
        {"frame 0 first, no wrap at the end",
         {{pic(4)}},
         {Step({0, 0, -1, 0, false}), Step({1, 1, -1, 0, false}), Step({2, 2, -1, 0, false}),
          Step({3, 3, -1, 0, false}), Step({3, 3, -1, 0, false})}},
        {"a jump from 10 to 3 neither draws nor sounds frame 10",
         {{pic(16), ScriptLayer("script", {MakeScriptKey(10, 3)}), SoundLayer("s10", "a", {10}),
           SoundLayer("s3", "b", {3})}},
         {Seek(9), Step({9, 9, -1, 0, false}), Step({3, 3, -1, kSoundB, false}), Step({4, 4, -1, 0, false})}},
        {"a loop between 5 and 8 ends the step without drawing",
         {{pic(16), ScriptLayer("script", {MakeScriptKey(5, 8), MakeScriptKey(8, 5)})}},
         {Seek(4), Step({4, 4, -1, 0, false}), Step({8, -1, -1, 0, false}), Step({9, 9, -1, 0, false})}},
        {"a stop with a sound at 20, then a seek back to 20",
         {{pic(30), ScriptLayer("script", {MakeScriptKey(20, -1, true)}), SoundLayer("s", "a", {20})}},
         {Seek(19), Step({19, 19, -1, 0, false}), Step({20, 20, -1, 0, true}), Step({20, 20, -1, 0, true}),
          Seek(20), Step({20, 20, -1, kSoundA, false}), Step({21, 21, -1, 0, false})}},
        {"seeks are held within the time line",
         {{pic(100)}},
         {Seek(-5), Step({0, 0, -1, 0, false}), Seek(1000), Step({99, 99, -1, 0, false})}},
        {"a nested time line at 10-19 starts over each time its layer shows it",
         {{pic(30), NestingLayer(10, 10), ScriptLayer("script", {MakeScriptKey(21, 10)})}},
         {Seek(9), Step({9, 9, -1, 0, false}), Step({10, 10, 0, 0, false}), Step({11, 11, 1, 0, false}),
          Seek(19), Step({19, 19, 2, 0, false}), Step({20, 20, -1, 0, false}), Step({10, 10, 0, 0, false})}},
        {"layers switched off show, nest, sound and stop nothing",
         {{pic(30), NestingLayer(0, 30), ScriptLayer("script", {MakeScriptKey(2, -1, true)}),
           SoundLayer("snd", "a", {1})}},
         {{kOff, 0, "pic"}, {kOff, 0, "inner"}, {kOff, 0, "script"}, {kOff, 0, "snd"},
          Step({0, -1, -1, 0, false}), Step({1, -1, -1, 0, false}), Step({2, -1, -1, 0, false}),
          {kOn, 0, "pic"}, {kOn, 0, "inner"}, {kOn, 0, "script"}, {kOn, 0, "snd"},
          Step({3, 3, 0, 0, false}), Step({4, 4, 1, 0, false})}},
        {"a sound key met while hidden stays silent",
         {{pic(10), SoundLayer("snd", "a", {1, 3})}},
         {Step({0, 0, -1, 0, false}), {kHide}, Step({1, 1, -1, 0, false}), {kShow},
          {kRefresh, 0, "", {1, 1, -1, 0, false}}, Step({2, 2, -1, 0, false}), Step({3, 3, -1, kSoundA, false})}},
        {"the Flat's own sound plays at frame 0 and each time playback comes back",
         {{pic(6), ScriptLayer("script", {MakeScriptKey(3, 0)})}},
         {Step({0, 0, -1, kSoundOwn, false}), Step({1, 1, -1, 0, false}), Step({2, 2, -1, 0, false}),
          Step({0, 0, -1, kSoundOwn, false}), Step({1, 1, -1, 0, false})},
         true},
        {"a replacement sound plays by name, for the layers of its name only",
         {{pic(6), SoundLayer("la", "a", {0}), SoundLayer("lb", "b", {0})}},
         {{kReplaceA}, Step({0, 0, -1, kSoundR | kSoundB, false}), Step({1, 1, -1, 0, false}), Seek(0), {kRemoveA},
          Step({0, 0, -1, kSoundA | kSoundB, false})}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FlatRef flat = Flat(c);
        ASSERT_TRUE(flat);
        // The view holds pointers to the manager and the proxy, so both are declared before it and
        // outlive it.
        partsengine::CSoundManager sounds;
        CFlatProxyData proxy(&sounds);
        CFlatLayerView view(nullptr, nullptr, &sounds, &proxy);
        view.SetData(flat.Get(), flat->GetMainTimeLine());
        // Kept for the whole case: hiding lasts over the following steps until a kShow.
        CPartsModelBlender state;
        int index = 0;
        for (const SAction& a : c.actions) {
            // Names the failing action by its place in the list, counted from 0.
            SCOPED_TRACE(index++);
            switch (a.action) {
            case kStep:
                view.Advance(true, state, true);
                EXPECT_EQ(Record(view, Heard()), a.expected);
                break;
            case kRefresh:
                view.Refresh(state);
                EXPECT_EQ(Record(view, Heard()), a.expected);
                break;
            case kSeek: view.Seek(a.value); break;
            case kHide: state.shown = false; break;
            case kShow: state.shown = true; break;
            case kOff:
            case kOn:
                view.SetLayerEnabled(a.layer, a.action == kOn);
                EXPECT_EQ(view.IsLayerEnabled(a.layer), a.action == kOn);
                break;
            case kReplaceA:
                proxy.SetSoundProxy("a", "r");
                // Comes after the proxy has changed, so that the view looks the name up anew. With
                // "a" replaced by "r", frame 0 sounds 8 + 2; once removed, 1 + 2.
                view.RefreshSound("a");
                break;
            case kRemoveA:
                proxy.RemoveSoundProxy("a");
                view.RefreshSound("a");
                break;
            }
        }
    }
}

} // namespace
