/*
 * Builds time line and stop motion payloads with the writers of the flat tools, reads them back
 * with the engine's classes and compares the fields. A test describes layers with Layer(), adds
 * frames or keys, has WriteTimeLinePayload() encode them for a format version and passes the bytes
 * to Read() with a version, normally the same one. Read() gives null for a refused payload, so its
 * result has to be non-null before layers are looked at. The version decides which graphic key
 * fields are stored, whether positions are ints or floats and whether frames carry key counts.
 */
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatStopMotionData.h"
#include "parts/flat/FlatTimeLineData.h"
#include "tools/flat/FlatPayloads.h"

#include <gtest/gtest.h>

namespace {

using namespace flattool;
using partsengine::CFlatKeyDataGraphic;
using partsengine::CFlatTimeLineData;
namespace ff = partsengine::flatformat;
using TimeLineRef = common::CCountedRef<CFlatTimeLineData>;

// The time line read from a payload, or null when the read fails.
TimeLineRef Read(const Bytes& payload, std::int32_t version)
{
    // The time line may keep nothing that points into the payload: several callers pass a
    // temporary and use the returned time line after those bytes are gone.
    auto timeLine = TimeLineRef::Attach(new CFlatTimeLineData);
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    if (!timeLine->Read(reader, version))
        return {};
    return timeLine;
}

// Leaves the frames, sound frames and script keys to the caller, who fills the one that fits the
// kind. The layer covers first to first + count - 1; neither value is checked, so tests can build
// ranges that the reader must refuse.
SLayer Layer(std::int32_t kind, std::int32_t first, std::int32_t count)
{
    SLayer layer;
    layer.name = "name";
    layer.item = "item";
    layer.kind = kind;
    layer.firstFrame = first;
    layer.frameCount = count;
    return layer;
}

// Every field away from its default.
CFlatKeyDataGraphic DistinctKey()
{
    CFlatKeyDataGraphic key;
    // Neighbouring numbers differ, such as 11, 12, 13 against 21, 22, 23 for the colours, so that
    // fields read in the wrong order show up.
    key.positionX = 7.0f;
    key.positionY = -3.0f;
    key.scaleX = 1.5f;
    key.scaleY = 0.25f;
    key.areaX = 1;
    key.areaY = 2;
    key.areaWidth = 30;
    key.areaHeight = 40;
    key.rotationX = 10.0f;
    key.rotationY = 20.0f;
    key.rotationZ = 30.0f;
    key.originX = 5;
    key.originY = 6;
    key.originMode = 7;
    key.reverseTopBottom = true;
    key.reverseLeftRight = true;
    key.multiplyRed = 11;
    key.multiplyGreen = 12;
    key.multiplyBlue = 13;
    key.addRed = 21;
    key.addGreen = 22;
    key.addBlue = 23;
    key.drawFilter = 2;
    key.textureFilter = 0;
    key.alpha = 99;
    return key;
}

TEST(FlatTimeLineDataTest, EmptyTimeLines)
{
    // A count of zero or below reads as a time line without layers, not as a failure. The end
    // frame is then -1, and adding the root sound layer moves it to 0.
    for (std::int32_t count : {0, -1, std::int32_t(0x80000000)}) {
        Bytes payload;
        AppendInt32(payload, count);
        const TimeLineRef timeLine = Read(payload, 15);
        ASSERT_TRUE(timeLine);
        EXPECT_TRUE(timeLine->GetLayers().empty());
        EXPECT_EQ(timeLine->GetEndFrame(), -1);
        EXPECT_TRUE(timeLine->AddRootSoundLayer());
        EXPECT_EQ(timeLine->GetLayers().size(), 1u);
        EXPECT_EQ(timeLine->GetEndFrame(), 0);
    }
}

TEST(FlatTimeLineDataTest, GraphicKeyFieldsByVersion)
{
    const CFlatKeyDataGraphic written = DistinctKey();
    // The versions stand in pairs around each change of the format: 4 and 5 for float positions, 7
    // and 8 for originMode, 8 and 9 for textureFilter, 14 and 15 for key counts.
    for (std::int32_t version : {0, 4, 5, 7, 8, 9, 14, 15}) {
        SCOPED_TRACE(version);
        SLayer layer = Layer(ff::kLayerGraphic, 10, 5);
        layer.frames.assign(5, {written});
        const Bytes payload = WriteTimeLinePayload({{layer}}, version);
        // Layer head (two padded strings of 4 bytes, three ints), then the
        // keys: one record a frame, with key counts from their version.
        const std::size_t head = 4 + 8 + 8 + 12;
        const std::size_t perFrame = ff::GraphicKeySize(version) + (version >= ff::kVersionKeyCounts ? 4 : 0);
        // The head is 32 bytes: 4 for the number of layers, 8 for each of the two strings and 12
        // for kind, first frame and frame count. Version 15 adds 4 bytes to each of the five
        // frames, so 20 in total.
        EXPECT_EQ(payload.size(), head + 5 * perFrame);
        const TimeLineRef timeLine = Read(payload, version);
        ASSERT_TRUE(timeLine);
        // The end frame is the last one covered, 10 + 5 - 1 = 14, so frames 9 and 15 on either
        // side have no keys.
        EXPECT_EQ(timeLine->GetEndFrame(), 14);
        const auto& read = *timeLine->GetLayers()[0];
        EXPECT_EQ(read.GetName(), "name");
        EXPECT_EQ(read.GetItemName(), "item");
        EXPECT_TRUE(read.GetGraphicKeys(9).empty());
        EXPECT_TRUE(read.GetGraphicKeys(15).empty());
        for (std::int32_t frame = 10; frame <= 14; ++frame) {
            const auto keys = read.GetGraphicKeys(frame);
            ASSERT_EQ(keys.size(), 1u);
            const CFlatKeyDataGraphic& key = keys[0];
            EXPECT_EQ(key.positionX, 7.0f);
            EXPECT_EQ(key.positionY, -3.0f);
            EXPECT_EQ(key.scaleX, 1.5f);
            EXPECT_EQ(key.scaleY, 0.25f);
            EXPECT_EQ(key.areaX, 1);
            EXPECT_EQ(key.areaY, 2);
            EXPECT_EQ(key.areaWidth, 30);
            EXPECT_EQ(key.areaHeight, 40);
            EXPECT_EQ(key.rotationX, 10.0f);
            EXPECT_EQ(key.rotationY, 20.0f);
            EXPECT_EQ(key.rotationZ, 30.0f);
            EXPECT_EQ(key.originX, 5);
            EXPECT_EQ(key.originY, 6);
            // Before version 8 the written 7 is not stored, and the key reads back with 1.
            // textureFilter behaves the same way below before version 9, which is why its written
            // value is 0 and not 1.
            EXPECT_EQ(key.originMode, version >= 8 ? 7 : 1);
            EXPECT_TRUE(key.reverseTopBottom);
            EXPECT_TRUE(key.reverseLeftRight);
            EXPECT_EQ(key.multiplyRed, 11);
            EXPECT_EQ(key.multiplyGreen, 12);
            EXPECT_EQ(key.multiplyBlue, 13);
            EXPECT_EQ(key.addRed, 21);
            EXPECT_EQ(key.addGreen, 22);
            EXPECT_EQ(key.addBlue, 23);
            EXPECT_EQ(key.drawFilter, 2);
            EXPECT_EQ(key.textureFilter, version >= 9 ? 0 : 1);
            EXPECT_EQ(key.alpha, 99);
        }
    }
}

TEST(FlatTimeLineDataTest, PositionsAreIntsBeforeFloats)
{
    // The same four bytes: the int 7 before version 5, a float after it.
    SLayer layer = Layer(ff::kLayerGraphic, 0, 1);
    CFlatKeyDataGraphic key;
    key.positionX = 7.0f;
    layer.frames = {{key}};
    const Bytes payload = WriteTimeLinePayload({{layer}}, 4);
    EXPECT_EQ(Read(payload, 4)->GetLayers()[0]->GetGraphicKeys(0)[0].positionX, 7.0f);
    // The bits of the int 7 taken as a float are a denormal, 7 * 2^-149 or about 1e-44, hence the
    // bound of 1e-40. Reading version 4 bytes as version 5 works because the key layout is
    // otherwise the same size.
    const float asFloat = Read(payload, 5)->GetLayers()[0]->GetGraphicKeys(0)[0].positionX;
    EXPECT_NE(asFloat, 7.0f);
    EXPECT_LT(asFloat, 1e-40f);
}

TEST(FlatTimeLineDataTest, KeyCountsFromVersion15)
{
    SLayer layer = Layer(ff::kLayerGraphic, 0, 4);
    CFlatKeyDataGraphic second;
    second.alpha = 128;
    // Four frames are covered but three lists are given: one key, none, two, and nothing at all
    // for frame 3. At version 15 the writer gives the missing list a count of zero.
    layer.frames = {{CFlatKeyDataGraphic()}, {}, {CFlatKeyDataGraphic(), second}};
    const TimeLineRef counted = Read(WriteTimeLinePayload({{layer}}, 15), 15);
    ASSERT_TRUE(counted);
    const auto& read = *counted->GetLayers()[0];
    EXPECT_EQ(read.GetGraphicKeys(0).size(), 1u);
    EXPECT_TRUE(read.GetGraphicKeys(1).empty());
    ASSERT_EQ(read.GetGraphicKeys(2).size(), 2u);
    EXPECT_EQ(read.GetGraphicKeys(2)[1].alpha, 128);
    EXPECT_TRUE(read.GetGraphicKeys(3).empty());
    // Before key counts every covered frame has its key.
    const TimeLineRef single = Read(WriteTimeLinePayload({{layer}}, 14), 14);
    ASSERT_TRUE(single);
    // Version 14 has no way to store an empty frame or a second key, so frames 1 and 3 gain a key
    // and frame 2 keeps a single one.
    for (std::int32_t frame = 0; frame < 4; ++frame)
        EXPECT_EQ(single->GetLayers()[0]->GetGraphicKeys(frame).size(), 1u);
}

TEST(FlatTimeLineDataTest, ScriptKeys)
{
    struct SCase {
        const char* what;
        std::vector<SScriptRecord> records;
        std::int32_t jump;
        bool stop;
        std::string text;
    };
    // A record is a tag, a number and a text: tag 1 sets the jump frame, 2 the stop flag and 3 the
    // text. Without such a record the jump frame is -1, stop is false and the text is empty. An
    // unknown tag does not fail the read.
    const SCase cases[] = {
        {"stop, then a jump", {{2, 0, {}}, {1, 30, {}}}, 30, true, ""},
        {"an unknown tag after the text", {{3, 0, "label"}, {9, 0, {}}}, -1, false, "label"},
        {"a repeated tag: the last wins", {{1, 4, {}}, {1, 8, {}}, {3, 0, "a"}, {3, 0, "bc"}}, 8, false, "bc"},
        {"no records", {}, -1, false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SLayer layer = Layer(ff::kLayerScript, 0, 50);
        layer.scriptKeys = {{12, c.records}};
        const TimeLineRef timeLine = Read(WriteTimeLinePayload({{layer}}, 15), 15);
        ASSERT_TRUE(timeLine);
        const auto* key = timeLine->GetLayers()[0]->GetScriptKey(12);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->jumpFrame, c.jump);
        EXPECT_EQ(key->stop, c.stop);
        EXPECT_EQ(key->text, c.text);
        // The lookup wants the exact frame; a key at 12 is not found from 11.
        EXPECT_FALSE(timeLine->GetLayers()[0]->GetScriptKey(11));
    }
}

TEST(FlatTimeLineDataTest, LayersThatFail)
{
    SLayer sound = Layer(ff::kLayerSound, 0, 10);
    sound.soundFrames = {3, 3};
    SLayer script = Layer(ff::kLayerScript, 0, 10);
    script.scriptKeys = {MakeScriptKey(4, 1), MakeScriptKey(4, 2)};
    SLayer negative = Layer(ff::kLayerGraphic, 0, -1);
    // Both far layers end exactly on the limit, one frame too many: 0 + (limit + 1) - 1 here and
    // (limit - 5) + 6 - 1 for the script layer.
    SLayer farSound = Layer(ff::kLayerSound, 0, std::int32_t(ff::kFrameLimit) + 1);
    SLayer farScript = Layer(ff::kLayerScript, std::int32_t(ff::kFrameLimit) - 5, 6);
    // First frame plus count is 4294967264, which does not fit 32 signed bits. The range is
    // checked even for a kind the reader does not know, and a sum that wrapped would look like a
    // small negative end.
    SLayer farUnknown = Layer(7, 0x7FFFFFF0, 0x7FFFFFF0);
    struct SCase {
        const char* what;
        SLayer layer;
    };
    const SCase cases[] = {
        {"two sound keys at one frame", sound},
        {"two script keys at one frame", script},
        {"a negative frame count", negative},
        {"a sound layer reaching the frame limit", farSound},
        {"a script layer reaching the frame limit", farScript},
        {"an unknown layer past any int", farUnknown},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Read(WriteTimeLinePayload({{c.layer}}, 15), 15));
    }
    // A script key whose records run out before tag 0.
    SLayer cut = Layer(ff::kLayerScript, 0, 10);
    cut.scriptKeys = {MakeScriptKey(1, 5)};
    Bytes payload = WriteTimeLinePayload({{cut}}, 15);
    // The last int of the payload is the tag 0 that closes the key's records, so dropping 4 bytes
    // leaves the record list open at the end of the data.
    payload.resize(payload.size() - 4);
    EXPECT_FALSE(Read(payload, 15));
}

TEST(FlatTimeLineDataTest, EndFramesOfEveryKind)
{
    // An unknown kind still counts towards the end frame: it covers 0 to 99, while the early layer
    // ends at -50 + 10 - 1 = -41, so the result is 99. A negative first frame is accepted.
    SLayer unknown = Layer(7, 0, 100);
    SLayer last = Layer(ff::kLayerSound, std::int32_t(ff::kFrameLimit) - 1, 1);
    last.soundFrames = {int(ff::kFrameLimit) - 1};
    SLayer early = Layer(ff::kLayerScript, -50, 10);
    const TimeLineRef timeLine = Read(WriteTimeLinePayload({{unknown, early}}, 15), 15);
    ASSERT_TRUE(timeLine);
    EXPECT_EQ(timeLine->GetEndFrame(), 99);
    // Asking an unknown layer for keys gives an empty result or null, so callers need not check
    // the kind first.
    EXPECT_TRUE(timeLine->GetLayers()[0]->GetGraphicKeys(5).empty());
    EXPECT_FALSE(timeLine->GetLayers()[0]->GetSoundKey(5));
    const TimeLineRef longest = Read(WriteTimeLinePayload({{early, last}}, 15), 15);
    ASSERT_TRUE(longest);
    // The frame just below the limit is the highest that a sound or script layer may cover, and a
    // key there can be found.
    EXPECT_EQ(longest->GetEndFrame(), ff::kFrameLimit - 1);
    EXPECT_TRUE(longest->GetLayers()[1]->GetSoundKey(std::int32_t(ff::kFrameLimit) - 1));
}

TEST(FlatTimeLineDataTest, ScriptKeySearch)
{
    SLayer script = Layer(ff::kLayerScript, 0, 100);
    // The keys are deliberately out of frame order. "b" stands at 60 and then at 30, and the
    // search must give 30, the lower frame, not the first one in the payload.
    script.scriptKeys = {MakeScriptKey(60, -1, false, "b"), MakeScriptKey(20, -1, false, ""),
                         MakeScriptKey(30, -1, false, "b"), MakeScriptKey(10, -1, false, "a")};
    SLayer graphic = Layer(ff::kLayerGraphic, 0, 1);
    const TimeLineRef timeLine = Read(WriteTimeLinePayload({{graphic, script}}, 15), 15);
    ASSERT_TRUE(timeLine);
    const auto& layer = *timeLine->GetLayers()[1];
    EXPECT_EQ(layer.FindScriptKeyFrame("b"), 30);
    EXPECT_EQ(layer.FindScriptKeyFrame("a"), 10);
    // An empty text finds nothing although the key at 20 has one; -1 is also the answer of a layer
    // that has no script keys.
    EXPECT_EQ(layer.FindScriptKeyFrame(""), -1);
    EXPECT_EQ(timeLine->GetLayers()[0]->FindScriptKeyFrame("a"), -1);
}

TEST(FlatStopMotionDataTest, Fields)
{
    struct SCase {
        std::int32_t framesPerPicture;
        std::int32_t playMode;
        bool reads;
    };
    // Frames per picture must be at least 1, so 0 and -3 fail the read. The play mode is not
    // limited to a small range: 17 is read and handed back unchanged.
    const SCase cases[] = {{1, 0, true}, {4, 3, true}, {2, 17, true}, {0, 1, false}, {-3, 1, false}};
    for (const SCase& c : cases) {
        const Bytes payload = WriteStopMotionPayload("walk01", c.framesPerPicture, c.playMode);
        fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
        auto motion = common::CCountedRef<partsengine::CFlatStopMotionData>::Attach(
            new partsengine::CFlatStopMotionData);
        ASSERT_EQ(motion->Read(reader), c.reads);
        if (!c.reads)
            continue;
        EXPECT_EQ(motion->GetCGName(), "walk01");
        EXPECT_EQ(motion->GetFramesPerPicture(), c.framesPerPicture);
        EXPECT_EQ(motion->GetPlayMode(), c.playMode);
    }
}

} // namespace
