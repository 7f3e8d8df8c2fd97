// Damaged Flats: cut short anywhere, or claiming sizes and counts that
// their bytes cannot hold. Each load fails (or loads what is whole) without
// reading past the end, which ASan would show, and without making room for
// what a claim says.
#include "foundation/common/AddressSanitizer.h"
#include "parts/flat/FlatFormat.h"
#include "tests/parts/flat/FlatTestSupport.h"

#include <cstring>
#include <string>

namespace {

using namespace flattest;
using namespace flattool;
namespace ff = partsengine::flatformat;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class FlatDamageTest : public CFlatTest {};

// A Flat with every chunk and entry kind, and the offsets where its chunks
// end.
Bytes WholeFlat(std::vector<std::size_t>& ends, const Bytes& png)
{
    CFlatWriter writer;
    // Notes the file's length so far, so it has to be called right after a chunk is complete; each
    // noted length is a place where a cut leaves only whole chunks.
    auto mark = [&] { ends.push_back(writer.GetBytes().size()); };
    writer.Header({});
    mark();
    writer.Scrambled();
    mark();
    SLayer graphic;
    graphic.name = "g";
    graphic.item = "tex";
    graphic.kind = ff::kLayerGraphic;
    graphic.frameCount = 3;
    // One key, no key and two keys, so that cuts also fall around an empty frame and between the
    // keys of one frame.
    graphic.frames = {{partsengine::CFlatKeyDataGraphic()}, {}, {{}, {}}};
    SLayer sound;
    sound.kind = ff::kLayerSound;
    sound.frameCount = 10;
    sound.soundFrames = {0, 5};
    SLayer script;
    script.kind = ff::kLayerScript;
    script.frameCount = 10;
    script.scriptKeys = {MakeScriptKey(2, 7, true, "label")};
    writer.MainTimeLine({{graphic, sound, script}});
    mark();
    partsengine::SFlatEmitterValues emitter;
    emitter.particleItem = "tex";
    emitter.life = 10;
    writer.Library({TextureEntry("tex", png, true), SoundEntry("se", {1, 2, 3}),
                    TimeLineEntry("nested", WriteTimeLinePayload({{graphic}}, 15)),
                    StopMotionEntry("motion", "tex", 2, 1), EmitterEntry("emitter", WriteEmitterPayload(emitter, 15)),
                    {"other", 3, {9, 9}, 0}});
    mark();
    writer.Atlases({{png, {{"piece", 0, 0, 2, 2}}}});
    mark();
    writer.Chunk("XTRA", {1, 2, 3});
    mark();
    return writer.GetBytes();
}

TEST_F(FlatDamageTest, EveryPrefixLoadsOnlyAtChunkEnds)
{
    std::vector<std::size_t> ends;
    const Bytes file = WholeFlat(ends, Png(2, 2));
    // The undamaged file has to load first, otherwise the failures below would say nothing about
    // the cuts.
    ASSERT_TRUE(Load(file));
    // Runs from the empty file, which must fail as no chunk ends at 0, up to the whole file. The
    // header alone is the shortest prefix that loads.
    for (std::size_t size = 0; size <= file.size(); ++size) {
        const bool atEnd = std::find(ends.begin(), ends.end(), size) != ends.end();
        EXPECT_EQ(bool(Load(Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)))), atEnd) << size;
    }
}

// The chunk's bytes with the u32 at the offset replaced.
Bytes Patched(Bytes data, std::size_t offset, std::uint32_t value)
{
    // Copied bytewise, as the offset need not be aligned for a u32. The data came in by value, so
    // one sound payload can serve several cases; offset + 4 must not exceed its size.
    std::memcpy(data.data() + offset, &value, 4);
    return data;
}

// A minimal file of a header and one chunk, so a failed load points at that chunk. In the cases
// below, layer payloads go in plain at version 3 and inside an envelope at version 15.
Bytes ChunkOf(const char* tag, const Bytes& data, std::int32_t version = 3)
{
    CFlatWriter writer;
    writer.Header(SHeader{false, version});
    writer.Chunk(tag, data);
    return writer.GetBytes();
}

// Builds small well-formed payloads, overwrites one size or count in each, and checks that the
// load fails while its largest single allocation stays small.
TEST_F(FlatDamageTest, LyingSizesAndCountsFailWithoutMakingRoom)
{
#if defined(MEREL_ASAN)
    // The watch itself sees what is made.
    const std::size_t block = LargestAllocationDuring([] {
        std::vector<char> bytes(std::size_t{1} << 20);
        // The volatile read keeps the compiler from dropping the otherwise unused vector together
        // with its allocation.
        volatile char kept = bytes[5];
        (void)kept;
    });
    EXPECT_GE(block, std::size_t{1} << 20);
#endif
    const Bytes png = Png(2, 2);
    // Offsets used by the cases: entry count at 0, name length at 4, the four letters at 8, entry
    // kind at 12, entry length at 16, then four bytes of data.
    Bytes library;
    AppendInt32(library, 1);
    AppendPaddedString(library, "name");
    AppendInt32(library, ff::kEntrySound);
    AppendInt32(library, 4);
    AppendInt32(library, 0);
    Bytes atlas;
    AppendInt32(atlas, 1);
    AppendInt32(atlas, std::int32_t(png.size()));
    AppendBytes(atlas, png);
    AppendPadding(atlas, png.size());
    // The sub-image count comes after the image and its padding, so its offset depends on the
    // PNG's size and is noted here; the first name's length follows 4 bytes later.
    const std::size_t pieceCount = atlas.size();
    AppendInt32(atlas, 1);
    AppendPaddedString(atlas, "p");
    atlas.resize(atlas.size() + 16, 0);

    SLayer graphic;
    graphic.name = "g";
    graphic.kind = ff::kLayerGraphic;
    graphic.frameCount = 2;
    graphic.frames = {{{}}, {{}}};
    // Layer count, name (4 + 4), item (4), kind, first frame: the frame
    // count is at 24 and the first key count at 28 (the sound and script
    // layers' key counts too, their names as long).
    const Bytes layer15 = WriteTimeLinePayload({{graphic}}, 15);
    const Bytes layer3 = WriteTimeLinePayload({{graphic}}, 3);
    SLayer sound;
    sound.name = "s";
    sound.kind = ff::kLayerSound;
    sound.frameCount = 2;
    sound.soundFrames = {1};
    const Bytes soundLayer = WriteTimeLinePayload({{sound}}, 3);
    // Copying the sound layer keeps the one-letter name, and with it the offsets that the script
    // cases patch.
    SLayer script = sound;
    script.kind = ff::kLayerScript;
    script.scriptKeys = {MakeScriptKey(1, -1, false, "text")};
    const Bytes scriptLayer = WriteTimeLinePayload({{script}}, 3);
    const Bytes emitter = WriteEmitterPayload({}, 3);

    CFlatWriter deflated;
    deflated.Header({});
    // Used for the lie about the inflated size, which patches the envelope itself. The other
    // version 15 cases patch the payload before wrapping it, so their envelope is sound and the
    // damage is met only after inflating.
    const Bytes envelope = deflated.Envelope(layer15);

    struct SCase {
        const char* what;
        Bytes file;
    };
    // The values aim at different mistakes. 0x7FFFFFFF is the largest signed count; 0xFFFFFFFD
    // rounded up to a multiple of 4 wraps to 0 in 32 bits, so a check made after padding would let
    // it through; the frame counts stay 2 under the limit, so the limit alone does not reject
    // them.
    const SCase cases[] = {
        {"a chunk size past the end", Patched(ChunkOf("XTRA", {1, 2, 3, 4}), 32 + 8 + 4, 0xFFFFFFF0u)},
        {"a library count past its entries", ChunkOf("LIBL", Patched(library, 0, 0x7FFFFFFF))},
        {"a name length that pads to nothing in 32 bits", ChunkOf("LIBL", Patched(library, 4, 0xFFFFFFFDu))},
        {"an entry length past the end", ChunkOf("LIBL", Patched(library, 16, 0x7FFFFFFE))},
        {"an atlas count past its atlases", ChunkOf("TALT", Patched(atlas, 0, 0x7FFFFFFF))},
        {"an image length past the end", ChunkOf("TALT", Patched(atlas, 4, 0x7FFFFFFD))},
        {"a sub-image count past its names", ChunkOf("TALT", Patched(atlas, pieceCount, 0x7FFFFFFF))},
        {"a sub-image name length past the end", ChunkOf("TALT", Patched(atlas, pieceCount + 4, 0xFFFFFFFFu))},
        {"an inflated size past the ratio", ChunkOf("MTLC", Patched(envelope, 0, 0x7FFFFFF0), 15)},
        {"a layer count past its layers", ChunkOf("MTLC", Patched(layer3, 0, 0x7FFFFFFF))},
        {"a layer name length past the end", ChunkOf("MTLC", Patched(layer3, 4, 0xFFFFFFFFu))},
        {"a frame count past its keys", ChunkOf("MTLC", Patched(layer3, 24, std::uint32_t(ff::kFrameLimit - 2)))},
        {"a frame count past its key counts",
         ChunkOf("MTLC", deflated.Envelope(Patched(layer15, 24, std::uint32_t(ff::kFrameLimit - 2))), 15)},
        {"a key count past its keys", ChunkOf("MTLC", deflated.Envelope(Patched(layer15, 28, 0x7FFFFFFF)), 15)},
        {"a sound key count past its frames", ChunkOf("MTLC", Patched(soundLayer, 28, 0x7FFFFFFF))},
        {"a script key count past its keys", ChunkOf("MTLC", Patched(scriptLayer, 28, 0x7FFFFFFF))},
        {"a script text length past the end", ChunkOf("MTLC", Patched(scriptLayer, 40, 0xFFFFFFFDu))},
        {"an emitter string length past the end",
         ChunkOf("LIBL", [&] {
             Bytes data;
             AppendInt32(data, 1);
             AppendPaddedString(data, "e");
             AppendInt32(data, ff::kEntryEmitter);
             AppendInt32(data, std::int32_t(emitter.size()));
             // The entry's own length is correct, so the load gets as far as the emitter's first
             // string.
             AppendBytes(data, Patched(emitter, 0, 0xFFFFFFFDu));
             return data;
         }())},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A block of exactly the file's size, so that reading even one byte past the end leaves
        // the allocation, where ASan can see it.
        auto exact = std::make_unique<std::uint8_t[]>(c.file.size());
        std::copy(c.file.begin(), c.file.end(), exact.get());
        auto flat = FlatRef::Attach(new partsengine::CFlatData);
        // Starts as true, so the check below passes only if the load really ran and answered
        // false.
        bool loaded = true;
        const std::size_t largest =
            LargestAllocationDuring([&] { loaded = flat->Load(exact.get(), static_cast<int>(c.file.size())); });
        EXPECT_FALSE(loaded);
        // 64 KiB leaves room for ordinary small allocations but is far below the claims, which go
        // up to about 2 GiB and more.
        EXPECT_LT(largest, std::size_t{64} << 10);
    }
}

} // namespace
