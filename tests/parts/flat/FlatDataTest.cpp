/*
 * Flat files are built in memory with CFlatWriter, loaded through the fixture's Load and checked
 * through the getters of CFlatData; a file that must be refused shows as an empty reference.
 * Chunks are written in the order the loader meets them, and that order matters: the scrambled
 * flag and the atlas names affect a library that comes after them. Tables of cases put accepted
 * and refused input side by side, often one step either side of a limit. Damage that the writer's
 * own calls would not produce is put together byte by byte and passed to Chunk.
 */
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatName.h"
#include "parts/flat/FlatTexts.h"
#include "tests/parts/flat/FlatTestSupport.h"

#include <cstring>
#include <string>

namespace {

using namespace flattest;
using namespace flattool;
using partsengine::CFlatData;
namespace ff = partsengine::flatformat;

class FlatDataTest : public CFlatTest {};

// A time line of one graphic layer over frames first .. first + count - 1.
STimeLine OneGraphicLayer(std::int32_t first, std::int32_t count, const std::string& item = "pic")
{
    SLayer layer;
    layer.name = "layer";
    layer.item = item;
    layer.kind = ff::kLayerGraphic;
    layer.firstFrame = first;
    layer.frameCount = count;
    // Holds one key list per frame, each with a single default key, so the number of lists agrees
    // with frameCount.
    layer.frames.assign(std::size_t(count), {partsengine::CFlatKeyDataGraphic()});
    return {{layer}};
}

TEST_F(FlatDataTest, HeaderFormsAndTheScrambledFlag)
{
    struct SCase {
        const char* what;
        bool large;
        std::int32_t version;
        bool elna;
        bool scrambled;
    };
    // Header size and version decide together: version 15 stays plain with a small header, while a
    // large header turns scrambled between 11 and 12. The last case gets there by its own chunk,
    // at a version far below 12.
    const SCase cases[] = {
        {"small header, newest version", false, 15, false, false},
        {"large header before the scrambling version", true, 11, false, false},
        {"large header of the scrambling version", true, 12, false, true},
        {"ELNA with a small header", false, 3, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatWriter writer;
        SHeader header = Header(c.version, c.large);
        header.framesPerSecond = 30;
        header.viewWidth = 800;
        header.viewHeight = 600;
        header.cameraDistance = 2.5f;
        header.viewWidthInMetres = 4.0f;
        header.partWidth = 320;
        header.partHeight = 240;
        writer.Header(header);
        // Has to come before the library, because the flag only affects what is written after it.
        if (c.elna)
            writer.Scrambled();
        writer.Library({SoundEntry("voice\\a", {1, 2, 3}), StopMotionEntry("walk", "walk01", 3, 1)});
        // Checks the writer first, so that a wrong expectation about the written bytes is not
        // mistaken for a fault of the loader.
        ASSERT_EQ(writer.IsScrambled(), c.scrambled);
        const FlatRef flat = Load(writer.GetBytes());
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat->IsScrambled(), c.scrambled);
        EXPECT_EQ(flat->GetVersion(), c.version);
        EXPECT_EQ(flat->GetFramesPerSecond(), 30);
        EXPECT_FLOAT_EQ(flat->GetSecondsPerFrame(), 1.0f / 30);
        EXPECT_EQ(flat->GetViewWidth(), 800);
        EXPECT_EQ(flat->GetViewHeight(), 600);
        EXPECT_FLOAT_EQ(flat->GetCameraDistance(), 2.5f);
        // 800 pixels over 4 metres give 200 pixels a metre, and the reciprocal is 0.005.
        EXPECT_FLOAT_EQ(flat->GetPixelsPerMetre(), 200.0f);
        EXPECT_FLOAT_EQ(flat->GetMetresPerPixel(), 0.005f);
        EXPECT_EQ(flat->GetPartWidth(), 320);
        EXPECT_EQ(flat->GetPartHeight(), 240);
        // Names and stop-motion data unscrambled exactly where written so.
        ASSERT_TRUE(flat->GetSound("voice/a"));
        ASSERT_TRUE(flat->GetStopMotion("walk"));
        // The CG name is stored inside the entry's data, so reading it back proves that the data
        // was unscrambled as well as the entry's name.
        EXPECT_EQ(flat->GetStopMotion("walk")->GetCGName(), "walk01");
    }
}

TEST_F(FlatDataTest, OtherChunksAndHeaderSizesAreSteppedOver)
{
    CFlatWriter writer;
    // Has the tag of a header but not a size the loader takes for one. Were its bytes read as
    // fields, the frame rate would be made of sevens; instead it and the version stay 0 below.
    writer.Chunk("FLAT", Bytes(48, 7));
    writer.Chunk("XTRA", {1, 2, 3, 4, 5});
    writer.Chunk("AB", {});  // a tag cut short by a NUL
    // A scrambled flag set after the library does not reach back.
    writer.Library({SoundEntry("plain", {9})});
    writer.Scrambled();
    const FlatRef flat = Load(writer.GetBytes());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetFramesPerSecond(), 0);
    EXPECT_EQ(flat->GetVersion(), 0);
    // The flag is set for the file as a whole even though the library before it was read as plain
    // data.
    EXPECT_TRUE(flat->IsScrambled());
    EXPECT_TRUE(flat->GetSound("plain"));
    EXPECT_FALSE(flat->GetMainTimeLine());
    // Without a main time line there is no last frame, and -1 stands for that.
    EXPECT_EQ(flat->GetEndFrame(), -1);
}

TEST_F(FlatDataTest, TimeLineEnvelopesByVersion)
{
    // Takes the oldest and newest versions used here and the neighbours 3 and 4. The expectations
    // are the same for each, so a difference in how a version stores its time lines must not show
    // after loading.
    for (std::int32_t version : {0, 3, 4, 15}) {
        SCOPED_TRACE(version);
        CFlatWriter writer;
        writer.Header(Header(version));
        // Frames 10 to 14: the end frame is 10 + 5 - 1 = 14, not the count. The nested one ends at
        // 0 + 3 - 1 = 2.
        writer.MainTimeLine(OneGraphicLayer(10, 5));
        writer.Library({TimeLineEntry("nested", WriteTimeLinePayload(OneGraphicLayer(0, 3), version))});
        const FlatRef flat = Load(writer.GetBytes());
        ASSERT_TRUE(flat);
        // The main time line gets the root sound layer after its own.
        ASSERT_EQ(flat->GetMainTimeLine()->GetLayers().size(), 2u);
        EXPECT_EQ(flat->GetEndFrame(), 14);
        const auto& root = flat->GetMainTimeLine()->GetLayers()[1];
        EXPECT_EQ(root->GetKind(), ff::kLayerSound);
        EXPECT_EQ(root->GetName(), partsengine::texts::kRootSoundLayer);
        EXPECT_EQ(root->GetItemName(), "");
        // The added layer has a key at frame 0 although the graphic layer only begins at frame 10.
        EXPECT_TRUE(root->GetSoundKey(0));
        ASSERT_TRUE(flat->GetTimeLine("nested"));
        // A nested time line keeps just its own layer; the root sound layer belongs to the main
        // one.
        EXPECT_EQ(flat->GetTimeLine("nested")->GetLayers().size(), 1u);
        EXPECT_EQ(flat->GetTimeLine("nested")->GetEndFrame(), 2);
    }
}

TEST_F(FlatDataTest, DamagedEnvelopesFail)
{
    const Bytes payload = WriteTimeLinePayload(OneGraphicLayer(0, 2), 15);
    CFlatWriter probe;
    probe.Header(Header(15));
    // An intact envelope to damage: four bytes of stated size, then the stream. The probe has the
    // same version as the files below, so each case differs from a good file only by its damage.
    const Bytes good = probe.Envelope(payload);

    // Replaces the first four bytes and leaves the stream as it was, so that only the statement
    // about its length is wrong.
    auto withStatedSize = [&](std::uint32_t size) {
        Bytes envelope = good;
        std::memcpy(envelope.data(), &size, 4);
        return envelope;
    };
    struct SCase {
        const char* what;
        Bytes envelope;
    };
    // The stated size has to match exactly: four bytes too many fail just as four too few do.
    // 0x80000000 is one more than the largest 32-bit signed value, so it would turn negative if it
    // were converted before being checked.
    const SCase cases[] = {
        {"fewer than four bytes", {1, 0, 0}},
        {"a stated size the stream cannot reach", withStatedSize(std::uint32_t(good.size()) * 2000)},
        {"a stated size above an int", withStatedSize(0x80000000u)},
        {"a stream that ends short of the stated size", withStatedSize(std::uint32_t(payload.size()) + 4)},
        {"a stream longer than the stated size", withStatedSize(std::uint32_t(payload.size()) - 4)},
        {"a damaged stream", [&] {
             Bytes envelope = good;
             // Byte 6 is the third byte of the stream, behind the size. Flipping all its bits is
             // sure to change it, whatever it held.
             envelope[6] ^= 0xFF;
             return envelope;
         }()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatWriter writer;
        writer.Header(Header(15));
        // Written as a raw chunk, since MainTimeLine would wrap the payload in a correct envelope
        // again.
        writer.Chunk("MTLC", c.envelope);
        EXPECT_FALSE(Load(writer.GetBytes()));
    }
}

TEST_F(FlatDataTest, EntryTypesAndLengths)
{
    const Bytes png = Png(6, 4);
    struct SCase {
        const char* what;
        std::int32_t version;
        SLibraryEntry entry;
        bool loads;
    };
    // An unknown type is passed over, but an entry with no data is refused before its type can
    // excuse it. Texture entries carry a mipmap flag from version 1 on, which is why versions 0
    // and 1 both appear. Of the stop motions, zero frames a picture is refused while play mode 9
    // is let through, so code that uses the mode cannot count on its range.
    const SCase cases[] = {
        {"an unknown type with data", 15, {"other", 3, {1, 2, 3}, 0}, true},
        {"an unknown type without data", 15, {"other", 3, {}, 0}, false},
        {"a sound without data", 15, SoundEntry("s", {}), false},
        {"a texture with its mipmap flag", 1, TextureEntry("t", png, true), true},
        {"a texture before the mipmap flag", 0, TextureEntry("t", png, false), true},
        {"an image that does not decode", 15, TextureEntry("t", {1, 2, 3, 4, 5}), false},
        {"a texture of a flag alone", 15, TextureEntry("t", {}), false},
        {"a stop motion of no frames a picture", 15, StopMotionEntry("m", "cg", 0, 0), false},
        {"a stop motion of a play mode out of range", 15, StopMotionEntry("m", "cg", 2, 9), true},
        {"a short stop motion", 15, {"m", ff::kEntryStopMotion, {0, 0, 0, 0, 1, 0, 0, 0}, 0}, false},
        {"a short emitter", 15, EmitterEntry("e", {0, 0, 0, 0, 5, 0}), false},
        {"a nested time line that fails", 15, TimeLineEntry("n", {1, 0, 0, 0}), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatWriter writer;
        // The version has to be set for each case, because it decides whether a texture's data is
        // read with a mipmap flag.
        writer.Header(Header(c.version));
        writer.Library({c.entry});
        const FlatRef flat = Load(writer.GetBytes());
        EXPECT_EQ(bool(flat), c.loads);
    }
}

TEST_F(FlatDataTest, EntryLengthsAreCheckedBeforeUse)
{
    // A negative length, and one whose padding would pass the end.
    for (std::int32_t length : {-1, 0x7FFFFFFF, 6}) {
        SCOPED_TRACE(length);
        CFlatWriter writer;
        // Put together by hand, so that the stated length can disagree with the data that follows.
        Bytes data;
        AppendInt32(data, 1);
        AppendPaddedString(data, "x");
        AppendInt32(data, ff::kEntrySound);
        AppendInt32(data, length);
        // Length 6 fits the data itself, but padded to a multiple of four it needs 8 bytes and
        // only 6 are left. For 0x7FFFFFFF the same rounding would overflow a 32-bit int, so a
        // check made after rounding could be fooled.
        data.insert(data.end(), {1, 2, 3, 4, 5, 6});  // no padding after six bytes
        writer.Chunk("LIBL", data);
        EXPECT_FALSE(Load(writer.GetBytes()));
    }
}

TEST_F(FlatDataTest, UsedNamesFail)
{
    const Bytes png = Png(4, 4);
    struct SCase {
        const char* what;
        std::vector<SLibraryEntry> entries;
        bool loads;
    };
    // Names are shared by all known types, so a texture blocks an emitter. The check looks up the
    // new name with slashes turned into backslashes: after "d\a", the name "d/a" becomes "d\a" and
    // is found. The other way round, "d\a" does not match the stored "d/a", so both load. Unknown
    // entries are never stored, so their names cannot clash.
    const SCase cases[] = {
        {"two sounds of one name", {SoundEntry("a", {1}), SoundEntry("a", {2})}, false},
        {"a texture and an emitter of one name",
         {TextureEntry("a", png), EmitterEntry("a", WriteEmitterPayload({}, 15))}, false},
        {"a backslash name met again with a slash", {SoundEntry("d\\a", {1}), SoundEntry("d/a", {2})}, false},
        // A slash is never found, so the normalised look-up lets the
        // second through; the exact name is refused all the same.
        {"one name with a slash twice", {SoundEntry("d/a", {1}), SoundEntry("d/a", {2})}, false},
        {"a slash name then its backslash form", {SoundEntry("d/a", {1}), SoundEntry("d\\a", {2})}, true},
        {"two unknown entries of one name", {{"x", 9, {1}, 0}, {"x", 9, {1}, 0}}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatWriter writer;
        writer.Header(Header(15));
        writer.Library(c.entries);
        EXPECT_EQ(bool(Load(writer.GetBytes())), c.loads);
    }
    // A library name that an atlas sub-image has already.
    CFlatWriter writer;
    writer.Header(Header(15));
    // Comes before the library, so that "piece" is already taken when the sound of that name is
    // read.
    writer.Atlases({{png, {{"piece", 0, 0, 2, 2}}}});
    writer.Library({SoundEntry("piece", {1})});
    EXPECT_FALSE(Load(writer.GetBytes()));
}

TEST_F(FlatDataTest, Atlases)
{
    CFlatWriter writer;
    writer.Header(Header(15));
    // The first use of a name wins, within one atlas and across them: the second "a" and the "b"
    // of the third atlas are ignored without failing the load. An atlas with no picture loses its
    // sub-images but still counts, hence the 3 below.
    writer.Atlases({
        {Png(16, 8), {{"a", 1, 2, 3, 4}, {"b", 5, 0, 6, 8}, {"a", 9, 9, 9, 9}}},
        {{}, {{"dropped", 0, 0, 1, 1}}},
        {Png(8, 8), {{"b", 0, 0, 8, 8}, {"c", 2, 2, 4, 4}}},
    });
    const FlatRef flat = Load(writer.GetBytes());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetAtlasCount(), 3);
    common::CRect rect;
    ASSERT_TRUE(flat->GetAtlasRect("a", rect));
    EXPECT_EQ(rect, common::CRect(1, 2, 3, 4));
    ASSERT_TRUE(flat->GetAtlasRect("b", rect));
    EXPECT_EQ(rect, common::CRect(5, 0, 6, 8));
    EXPECT_FALSE(flat->GetAtlasRect("dropped", rect));
    EXPECT_FALSE(flat->ExistsCG("dropped"));
    // A sub-image's texture is the whole atlas picture, 16 wide, so "a" and "b" share one surface
    // and need their rectangles to be told apart.
    ICGSurface* first = flat->GetTexture("a");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 16);
    EXPECT_EQ(flat->GetTexture("b"), first);
    EXPECT_EQ(flat->GetTexture("c")->GetWidth(), 8);
    EXPECT_TRUE(flat->IsMipmapped(first));
    int width = -1;
    int height = -1;
    // The size is that of the sub-image, 4 x 4, not of its 8 x 8 picture. It also shows that the
    // last two numbers of a rectangle are width and height.
    flat->GetCGSize("c", width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    // Atlas pictures are not library textures.
    EXPECT_EQ(flat->GetTextureCount(), 0);
    std::vector<std::string> names;
    flat->GetCGNameList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    CFlatWriter negative;
    Bytes data;
    AppendInt32(data, 1);
    AppendInt32(data, -4);
    AppendInt32(data, 0);
    negative.Chunk("TALT", data);
    EXPECT_FALSE(Load(negative.GetBytes()));
    // Three bytes that are no picture fail the load, unlike the empty picture above, which is only
    // skipped.
    CFlatWriter undecodable;
    undecodable.Atlases({{{1, 2, 3}, {}}});
    EXPECT_FALSE(Load(undecodable.GetBytes()));
}

TEST_F(FlatDataTest, SlashLookUps)
{
    CFlatWriter writer;
    writer.Header(Header(15));
    // "bg/sea" loads but can't be reached afterwards: both spellings are looked up as "bg\sea",
    // and the stored name keeps its slash.
    writer.Library({TextureEntry("bg\\sky", Png(3, 2)), TextureEntry("bg/sea", Png(5, 2)),
                    StopMotionEntry("fx\\run", "bg\\sky", 2, 0), SoundEntry("se\\click", {1})});
    const FlatRef flat = Load(writer.GetBytes());
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->ExistsCG("bg/sky"));
    EXPECT_TRUE(flat->ExistsCG("bg\\sky"));
    EXPECT_FALSE(flat->ExistsCG("bg/sea"));
    EXPECT_FALSE(flat->ExistsCG("bg\\sea"));
    EXPECT_TRUE(flat->ExistsStopMotion("fx/run"));
    EXPECT_TRUE(flat->GetSound("se/click"));
    int width = 0;
    int height = 0;
    // The stop motion has no size of its own; 3 x 2 is that of the picture it names, "bg\sky".
    flat->GetCGSize("fx/run", width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // For an unknown name the outputs are left alone, so callers have to set them beforehand. A
    // value of -7 could not be mistaken for a size.
    width = height = -7;
    flat->GetCGSize("nothing", width, height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
}

TEST(FlatNameTest, SlashesOutsideTwoByteCharacters)
{
    struct SCase {
        std::string name;
        std::string normalized;
    };
    // The name is walked by characters, not bytes. In the second case 0x83 and the slash form a
    // pair and stay, x stands alone, and only the last slash changes. The final case has a lead
    // byte with nothing behind it, where the walk must stop at the end.
    const SCase cases[] = {
        {"a/b/c", "a\\b\\c"},
        {"\x83/x/", "\x83/x\\"},     // a lead byte takes the slash after it
        {"\xF0/x", "\xF0/x"},        // so do the extended lead bytes
        {"\xA0/x", "\xA0\\x"},       // a half-width katakana stands alone
        {"end\x83", "end\x83"},      // a lead byte that ends the name
    };
    for (const SCase& c : cases)
        EXPECT_EQ(partsengine::NormalizeFlatName(c.name), c.normalized) << c.name;
}

TEST_F(FlatDataTest, InformationText)
{
    CFlatWriter writer;
    SHeader header = Header(15);
    header.framesPerSecond = 60;
    header.viewWidth = 1280;
    header.viewHeight = 720;
    header.cameraDistance = 1.5f;
    header.viewWidthInMetres = 2.0f;
    header.partWidth = 640;
    header.partHeight = 360;
    writer.Header(header);
    writer.MainTimeLine(OneGraphicLayer(0, 30));
    // One texture has a mipmap and no alpha, the other alpha and no mipmap, so swapped labels
    // would show. They are written in the reverse of the name order in which the text lists them.
    writer.Library({TextureEntry("sky", Png(300, 200), true), TextureEntry("glow", Png(5, 3, true)),
                    SoundEntry("se\\a", {1, 2}), SoundEntry("se\\b", {3})});
    writer.Atlases({{Png(64, 64), {{"piece", 0, 0, 8, 8}}}});
    const FlatRef flat = Load(writer.GetBytes());
    ASSERT_TRUE(flat);
    // "ビューサイズ", "カメラからの距離", "１ｍのピクセル数", "パーツとしてのサイズ",
    // "終了フレーム", "サウンド数", "テクスチャ数", "枚", "αマップ", "ミップマップ",
    // "あり", "なし"
    const std::string viewSize = "\x83r\x83\x85\x81[\x83T\x83" "C\x83Y";
    const std::string distance = "\x83J\x83\x81\x83\x89\x82\xA9\x82\xE7\x82\xCC\x8B\x97\x97\xA3";
    const std::string perMetre = "\x82P\x82\x8D\x82\xCC\x83s\x83N\x83Z\x83\x8B\x90\x94";
    const std::string partSize = "\x83p\x81[\x83" "c\x82\xC6\x82\xB5\x82\xC4\x82\xCC\x83T\x83" "C\x83Y";
    const std::string endFrame = "\x8FI\x97\xB9\x83t\x83\x8C\x81[\x83\x80";
    const std::string sounds = "\x83T\x83" "E\x83\x93\x83h\x90\x94";
    const std::string textures = "\x83" "e\x83N\x83X\x83`\x83\x83\x90\x94";
    const std::string sheets = "\x96\x87";
    const std::string alphaMap = "\x83\xBF\x83}\x83" "b\x83v";
    const std::string mipmap = "\x83~\x83" "b\x83v\x83}\x83" "b\x83v";
    const std::string yes = "\x82\xA0\x82\xE8";
    const std::string no = "\x82\xC8\x82\xB5";
    // Sides are rounded up to powers of two: 300 x 200 counts as 512 x 256, and 5 x 3 as 8 x 4.
    // The total is 768 + 0.125 = 768.125 kb, so the atlas picture adds neither to the sum nor to
    // the count of 2.
    const std::string expected =
        "FPS\n > 60\n\n" + viewSize + " (px)\n > [1280, 720]\n\n" + distance + " (m)\n > 1.500000\n\n" + perMetre +
        "\n > 640.000000\n\n" + partSize + " (px)\n > [640, 360]\n\n" + endFrame + "\n > 29\n\n" + sounds +
        "\n > 2\n\n" + textures + "\n > 2" + sheets + " 768.125000 kb\n\n" +
        // glow: 8 x 4 x 1/256; sky: 512 x 256 x 1.5 / 256.
        " >> glow [5 x 3]\n >> " + alphaMap + yes + " " + mipmap + no + "\n >> 0.125000 kb\n\n" +
        " >> sky [300 x 200]\n >> " + alphaMap + no + " " + mipmap + yes + "\n >> 768.000000 kb\n\n";
    EXPECT_EQ(flat->GetInformation(), expected);

    // The same picture without a mipmap loses the factor 1.5: 512 x 256 / 256 = 512 kb.
    CFlatWriter bare;
    bare.Library({TextureEntry("sky", Png(300, 200))});
    const FlatRef withoutTimeLine = Load(bare.GetBytes());
    ASSERT_TRUE(withoutTimeLine);
    const std::string& text = withoutTimeLine->GetInformation();
    EXPECT_NE(text.find(endFrame + "\n > -1\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" >> 512.000000 kb\n"), std::string::npos) << text;
}

TEST_F(FlatDataTest, SoundsScriptKeysAndNames)
{
    SLayer plain;
    plain.name = "graphic";
    plain.kind = ff::kLayerGraphic;
    SLayer first;
    first.name = "script1";
    first.kind = ff::kLayerScript;
    first.frameCount = 100;
    first.scriptKeys = {MakeScriptKey(40, -1, false, "loop"), MakeScriptKey(50, -1, false, "")};
    // Copies the kind and frame count too; just the name and the keys are replaced below.
    SLayer second = first;
    second.name = "script2";
    // "loop" stands here at frame 5, earlier than the 40 of the first script layer, to tell layer
    // order from frame order.
    second.scriptKeys = {MakeScriptKey(5, -1, false, "loop"), MakeScriptKey(7, -1, true, "end")};
    CFlatWriter writer;
    writer.Header(Header(15));
    writer.MainTimeLine({{plain, first, second}});
    writer.Library({SoundEntry("b", {1}), SoundEntry("a", {2, 3})});
    const FlatRef flat = Load(writer.GetBytes());
    ASSERT_TRUE(flat);
    // The first layer that knows the text answers, not the earliest frame.
    EXPECT_EQ(flat->FindScriptKeyFrame("loop"), 40);
    EXPECT_EQ(flat->FindScriptKeyFrame("end"), 7);
    // An empty text finds nothing, even though the first script layer has a key with an empty text
    // at frame 50.
    EXPECT_EQ(flat->FindScriptKeyFrame(""), -1);
    EXPECT_EQ(flat->FindScriptKeyFrame("none"), -1);

    // The old entry must be gone afterwards: the list is replaced, not added to, and comes back
    // sorted although "b" was written first.
    std::vector<std::string> names{"stale"};
    flat->GetSoundNameList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    const std::uint8_t own[] = {7, 7, 7};
    // Data of no bytes is refused, whereas an empty name is accepted and can be looked up.
    EXPECT_FALSE(flat->AddSound("", own, 0));
    EXPECT_TRUE(flat->AddSound("", own, 3));
    // A name in use is replaced here, where the same clash inside a file fails the load. The size
    // of "a" drops from 2 to 1, and the count is 3: "a", "b" and the empty name.
    EXPECT_TRUE(flat->AddSound("a", own, 1));
    ASSERT_TRUE(flat->GetSound(""));
    EXPECT_EQ(flat->GetSound("")->GetSize(), 3);
    EXPECT_EQ(flat->GetSound("a")->GetSize(), 1);
    EXPECT_EQ(flat->GetSoundCount(), 3);
}

} // namespace
