/*
 * Checks the reader behind one archive object: adding files, looking names up, loading data,
 * listing, searching and refusing damaged input. Tests that hold for both file formats run once
 * for version 2 and once for version 3. Sound archives come from the pack writer, while broken
 * ones are patched copies or tables written field by field. A refused file is judged by three
 * things together: the result of AddArchive, the exact log line, and the number of entries kept
 * from before the damage.
 */
#include "data/obkfactory/OBKFile.h"

#include "data/advengine/CharMap.h"
#include "data/obkfactory/OBKEntryName.h"
#include "foundation/common/Memory.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/data/obkfactory/ArchiveFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using obkfactory::COBKFile;
using obkpack::SPackEntry;
using testsupport::BytesOf;

// These objects are reference counted, so the smart pointers give their reference back instead of
// deleting. unique_ptr does not call this for a null pointer, which covers loads that fail.
struct SReleaser {
    void operator()(IInterface* object) const { object->Release(); }
};
using ArchivePtr = std::unique_ptr<COBKFile, SReleaser>;
using MemoryPtr = std::unique_ptr<IMemory, SReleaser>;

ArchivePtr NewArchive()
{
    return ArchivePtr(new COBKFile);
}

// Takes over the reference to the memory and releases it on return, after the bytes were copied.
// The marker for null keeps a failed load apart from an empty entry, which gives an empty text.
std::string Text(IMemory* memory)
{
    MemoryPtr holder(memory);
    if (!memory)
        return "<null>";
    return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), static_cast<std::size_t>(memory->GetSize()));
}

std::string NameAt(COBKFile& archive, int index)
{
    // The starting text shows whether the call really writes: a bad index must clear it and not
    // leave it alone.
    common::CStringWrapper out("untouched");
    archive.GetName(&out, index);
    return out.Str();
}

std::string FoundAt(COBKFile& archive, int index)
{
    common::CStringWrapper out("untouched");
    archive.GetFoundName(&out, index);
    return out.Str();
}

// The developer log of one add, as the terminal shows it.
std::string AddLogged(COBKFile& archive, const char* fileName, bool& added)
{
    ::testing::internal::CaptureStderr();
    // The result goes out through the parameter because the return value is the captured log.
    // Capturing also keeps expected failures out of the test output.
    added = archive.AddArchive(fileName);
    return ::testing::internal::GetCapturedStderr();
}

// The parameter is the archive version that the tests pass to the pack writer.
class OBKFileVersions : public ::testing::TestWithParam<int> {
protected:
    testsupport::CArchiveFolder folder;
};

INSTANTIATE_TEST_SUITE_P(Both, OBKFileVersions, ::testing::Values(2, 3),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

TEST_P(OBKFileVersions, NamesMatchWithoutExtensionCaseOrKindOfSlash)
{
    folder.Write("Game.obk", {{"CG\\Title.png", BytesOf("title")}, {"cg\\sub/Other.bmp", BytesOf("other")}},
                 GetParam());
    auto archive = NewArchive();
    // The extension is replaced, so Game.dat opens Game.obk.
    ASSERT_TRUE(archive->AddArchive("Game.dat"));
    EXPECT_EQ(archive->GetCount(), 2);
    for (const char* name : {"CG\\Title.png", "cg/title.qnt", "CG\\TITLE"})
        EXPECT_EQ(Text(archive->LoadAll(name)), "title") << name;
    EXPECT_TRUE(archive->Exists("CG/SUB\\other"));
    EXPECT_FALSE(archive->Exists("CG\\Title2"));
    EXPECT_FALSE(archive->Exists(nullptr));
    // The folder is part of the name, so title alone does not find cg\title.
    EXPECT_EQ(Text(archive->LoadAll("title")), "<null>");
}

TEST_P(OBKFileVersions, TheEntryReadFirstKeepsItsNameWithinAFileAndAcrossFiles)
{
    // a.ogg and A.wav both normalise to a; the last argument lets the writer accept such a pair,
    // so that the reader has to choose.
    folder.Write("Sound.obk", {{"a.ogg", BytesOf("one")}, {"A.wav", BytesOf("two")}, {"b", BytesOf("b1")}}, GetParam(),
                 true, true);
    folder.Write("Voice.obk", {{"a.bmp", BytesOf("three")}, {"B.ogg", BytesOf("b2")}, {"c", BytesOf("c2")}},
                 GetParam());
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("Sound.obk"));
    ASSERT_TRUE(archive->AddArchive("Voice.obk"));
    // Six entries share three names. The first a of Sound.obk wins within its file, b from
    // Sound.obk wins over the later file, and c exists only in Voice.obk.
    EXPECT_EQ(archive->GetCount(), 3);
    EXPECT_EQ(Text(archive->LoadAll("a")), "one");
    EXPECT_EQ(Text(archive->LoadAll("b")), "b1");
    EXPECT_EQ(Text(archive->LoadAll("c")), "c2");
}

TEST_P(OBKFileVersions, LoadReadsAtMostTheAskedSizeTakenAsUnsigned)
{
    std::string data(400, '\0');
    // The running letters make a wrong starting place or length show up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    folder.Write("d.obk", {{"first", BytesOf("x")}, {"entry", BytesOf(data)}, {"empty", {}}}, GetParam());
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("d"));
    // A size of 0 asks for the whole entry. -1 taken as unsigned is 4294967295, which is more than
    // the 400 bytes there are, so it also gives all of them.
    const struct {
        int size;
        std::size_t expected;
    } cases[] = {{1000, 400}, {400, 400}, {0, 400}, {-1, 400}, {100, 100}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(archive->Load("entry", c.size)), data.substr(0, c.expected)) << c.size;
    EXPECT_EQ(Text(archive->Load("empty", 0)), "");
    // Five bytes are asked of a one-byte entry; the load must stop at its end and not run on into
    // the data of the next one.
    EXPECT_EQ(Text(archive->Load("first", 5)), "x");
}

TEST_P(OBKFileVersions, NamesComeInTheOrderOfTheirKeys)
{
    const std::vector<std::string> names = {"z", "CG\\b.png", "cg\\a", "\x83\x5C\x83\x8B.txt", "0", "m/n.x"};
    std::vector<SPackEntry> entries;
    for (const std::string& name : names)
        entries.push_back({name, BytesOf(name), 0, 0});
    folder.Write("o.obk", entries, GetParam());
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("o.obk"));

    std::vector<std::string> keys;
    for (const std::string& name : names)
        keys.push_back(obkfactory::MakeEntryKey(name));
    // Bytes are compared as unsigned, so a key byte of 0x83 ranks as 131 and not as -125, whatever
    // the sign of char on the platform.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::uint8_t(x) < std::uint8_t(y); });
    });
    ASSERT_EQ(archive->GetCount(), static_cast<int>(keys.size()));
    // The order follows the stored keys, not the readable names, so the expected names are sorted
    // as keys first and converted back afterwards.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(NameAt(*archive, static_cast<int>(i)), obkfactory::ConvertEntryKey(keys[i]));
    EXPECT_EQ(NameAt(*archive, -1), "");
    EXPECT_EQ(NameAt(*archive, archive->GetCount()), "");
    // A null output is accepted and nothing is written.
    archive->GetName(nullptr, 0);
}

TEST_P(OBKFileVersions, AddingAFileNameAgainReadsNothing)
{
    folder.Write("x.obk", {{"a", BytesOf("a")}}, GetParam());
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("x.obk"));
    // Reading this text would fail, so success below proves that a known file name is accepted
    // without opening the file.
    folder.WriteBytes("x.obk", BytesOf("not an archive at all"));
    EXPECT_TRUE(archive->AddArchive("x.obk"));
    // Another spelling is another file name and is read.
    bool added = true;
    // x.dat leads to the same x.obk on disk, but the name is remembered as it was passed, so the
    // bad text is read this time and refused. The entry from the first add stays.
    AddLogged(*archive, "x.dat", added);
    EXPECT_FALSE(added);
    EXPECT_EQ(archive->GetCount(), 1);
}

TEST_P(OBKFileVersions, LoadFailsWhenTheFileShrankOrWentAway)
{
    folder.Write("s.obk", {{"a", BytesOf("aaaa")}, {"b", BytesOf("bbbb")}}, GetParam());
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("s.obk"));
    const std::string path = folder.Temp().HostPath("s.obk");
    // The data of b stands last in the file, so the cut takes two of its four bytes and leaves a
    // whole.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2);
    EXPECT_EQ(Text(archive->LoadAll("a")), "aaaa");
    // A load that cannot get all its bytes gives null and not a shortened entry; asking for just
    // the two bytes still there succeeds.
    EXPECT_EQ(Text(archive->LoadAll("b")), "<null>");
    EXPECT_EQ(Text(archive->Load("b", 2)), "bb");
    std::filesystem::remove(path);
    // Data is read from disk at each load, whereas Exists answers from the table kept in memory
    // since the add.
    EXPECT_EQ(Text(archive->LoadAll("a")), "<null>");
    EXPECT_TRUE(archive->Exists("a"));
}

TEST(OBKFile, SearchesCompareNormalisedNamesAgain)
{
    testsupport::CArchiveFolder folder;
    // Only the names matter to the searches, so the entries carry no data.
    folder.Write("f.obk",
                 {{"a.b.png", {}, 0, 0},
                  {"CG\\Title.png", {}, 0, 0},
                  {"CG\\Title2.png", {}, 0, 0},
                  {"bg\\title.png", {}, 0, 0},
                  {"sound\\TITLE_bgm.ogg", {}, 0, 0}},
                 3);
    auto archive = NewArchive();
    ASSERT_TRUE(archive->AddArchive("f.obk"));
    EXPECT_EQ(FoundAt(*archive, 0), "");

    // "a.b" is normalised again to "a".
    EXPECT_EQ(archive->FindSuffix("b"), 0);
    EXPECT_EQ(archive->FindSuffix("A"), 1);
    // The second normalising serves the comparison only; the name handed out is the stored one.
    EXPECT_EQ(FoundAt(*archive, 0), "a.b");

    // The search text becomes cg\title, which starts cg\title and cg\title2 but not bg\title.
    EXPECT_EQ(archive->FindPrefix("CG/TITLE.xyz"), 2);
    EXPECT_EQ(archive->GetFoundCount(), 2);
    EXPECT_EQ(FoundAt(*archive, 0), "cg\\title");
    EXPECT_EQ(FoundAt(*archive, 1), "cg\\title2");
    // Two names were found, so 2 is the first index past the end.
    EXPECT_EQ(FoundAt(*archive, 2), "");
    EXPECT_EQ(FoundAt(*archive, -1), "");

    EXPECT_EQ(archive->FindContaining("title"), 4);
    // With the backslash only whole file names count: cg\title and bg\title match, while title2
    // and title_bgm end differently.
    EXPECT_EQ(archive->FindSuffix("\\title"), 2);
    // The text starts like a stored name but is longer than it, and so matches nothing.
    EXPECT_EQ(archive->FindContaining("sound\\title_bgm_and_more"), 0);
    // An empty text is part of every name and gives all five; null is treated the same way.
    EXPECT_EQ(archive->FindContaining(""), 5);
    EXPECT_EQ(archive->FindPrefix(nullptr), 5);
    archive->GetFoundName(nullptr, 0);
}

TEST(OBKFile, TheRebuiltMarkHoldsOnlyWhileEveryFileCarriesIt)
{
    testsupport::CArchiveFolder folder;
    // An archive object without any file counts as rebuilt.
    EXPECT_TRUE(NewArchive()->IsRebuilt());
    const struct {
        std::vector<std::pair<int, bool>> files; // version, rebuilt
        bool expected;
    } cases[] = {
        {{{2, true}}, true},
        {{{2, false}}, false},
        {{{3, true}}, true},
        {{{3, false}}, false},
        {{{3, false}, {2, true}}, false},
        {{{2, true}, {3, true}}, true},
    };
    for (const auto& c : cases) {
        auto archive = NewArchive();
        int n = 0;
        for (const auto& [version, rebuilt] : c.files) {
            // The files of one case need different names, since a name added before is not read
            // again. Reuse between cases does no harm because each has a new archive object.
            const std::string name = "r" + std::to_string(n++) + ".obk";
            folder.Write(name, {{"e", BytesOf("e"), 0, 0}}, version, rebuilt);
            ASSERT_TRUE(archive->AddArchive(name.c_str()));
        }
        EXPECT_EQ(archive->IsRebuilt(), c.expected) << c.files.size() << " files";
    }
}

// Hand-made version-3 tables: the table bits a writer would produce for
// the given entry count (entries themselves are not written).
std::vector<std::uint8_t> V3TableWithCount(std::int32_t count)
{
    fileimage::CFileImageBitMaker bits;
    bits.WriteBits(0, 1);
    bits.WriteInt32(count);
    return bits.GetImage();
}

TEST(OBKFile, AVersion3TableWithoutEntriesIsAnEmptyArchive)
{
    testsupport::CArchiveFolder folder;
    // Negative counts are taken as no entries, not as damage, so the add succeeds.
    for (const std::int32_t count : {0, -1, -100000}) {
        std::vector<std::uint8_t> image;
        // The false is the rebuilt mark, which has to be taken over even though no entry follows.
        obkpack::MakeV3Image(advengine::CCharMap(), false, V3TableWithCount(count), {}, image);
        folder.WriteBytes("e.obk", image);
        auto archive = NewArchive();
        EXPECT_TRUE(archive->AddArchive("e.obk")) << count;
        EXPECT_EQ(archive->GetCount(), 0);
        EXPECT_FALSE(archive->IsRebuilt());
    }
}

// Version-2 entry records written field by field.
void AddV2Record(fileimage::CFileImageMaker& table, const std::string& name, std::uint32_t fieldSize,
                 std::uint32_t offset, std::uint32_t size)
{
    // Name length and field size are written separately so that a record can contradict itself. If
    // the name is longer than the field, the padding loop below does not run and the whole name is
    // written.
    table.WriteInt32(static_cast<int>(name.size()));
    table.WriteInt32(static_cast<int>(fieldSize));
    table.WriteRawString(name);
    for (std::size_t i = name.size(); i < fieldSize; ++i)
        table.WriteBytes("\0", 1);
    table.WriteInt32(0);
    table.WriteInt32(0);
    table.WriteInt32(static_cast<int>(offset));
    table.WriteInt32(static_cast<int>(size));
}

void PutU32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value)
{
    // Copied with memcpy because the offset need not be aligned. The caller must leave four bytes
    // from the offset on inside the image.
    std::memcpy(image.data() + offset, &value, 4);
}

// Beginnings of the log lines for a failed open, version check, header and entry table, in the
// order in which the reader gets to them. Each ends with the opening bracket, behind which the
// tests add the file name and the closing bracket, so the texts must match the reader's exactly.
const char* const kOpenFailed = "OBKファイルのオープンに失敗しました。【";
const char* const kVersionFailed = "OBKファイルのバージョン確認に失敗しました【";
const char* const kHeaderFailed = "OBKファイルのヘッダ解析に失敗しました。【";
const char* const kEntryFailed = "OBKファイルのファイルインフォ解析に失敗しました。【";

TEST(OBKFile, DamagedArchivesAreRefusedWithTheReadersMessageKeepingEntriesReadBefore)
{
    testsupport::CArchiveFolder folder;
    const std::vector<std::uint8_t> v2 = folder.Build({{"a", BytesOf("aa")}, {"b", BytesOf("bb")}}, 2);
    const std::vector<std::uint8_t> v3 = folder.Build({{"a", BytesOf("aa")}, {"b", BytesOf("bb")}}, 3);

    fileimage::CFileImageMaker badRecords;
    AddV2Record(badRecords, "good", 4, 0, 2);
    // The name has 21 bytes and its field only 4. The sound record before it shows that entries
    // read earlier stay in the archive.
    AddV2Record(badRecords, "longer than its field", 4, 0, 2);
    fileimage::CFileImageMaker outside;
    AddV2Record(outside, "good", 4, 0, 2);
    // Offset 1 plus this size is 0x100000000, which wraps to 0 in 32 bits, so a bounds check that
    // simply adds the two would let the entry pass.
    AddV2Record(outside, "outside", 7, 1, 0xFFFFFFFF);

    // The image is taken by value, so each case patches its own copy and the sound originals stay
    // unchanged.
    const auto patched = [](std::vector<std::uint8_t> image, std::size_t offset, std::uint32_t value) {
        PutU32(image, offset, value);
        return image;
    };
    // The record count is given apart from the table, so the head can announce a number that the
    // records do not bear out.
    const auto v2Image = [](const fileimage::CFileImageMaker& table, std::uint32_t count) {
        std::vector<std::uint8_t> image;
        obkpack::MakeV2Image(table.GetImage(), count, true, BytesOf("dd"), image);
        return image;
    };
    const auto cut = [](std::vector<std::uint8_t> image, std::size_t size) {
        image.resize(size);
        return image;
    };
    std::vector<std::uint8_t> garbledTable = v2;
    // Inverts one byte inside the compressed table, leaving the sizes around it intact.
    garbledTable[50] ^= 0xFF;

    // The expected message shows how far the reader got. The version number takes bytes 16 to 19,
    // so nineteen bytes fail as early as the version check. For version 3, damage to the header is
    // reported with the entry message too. Entries are kept only in the cases where a good record
    // comes before the bad one.
    const struct {
        const char* label;
        std::vector<std::uint8_t> image; // empty: no file at all
        const char* message;
        int entriesKept;
    } cases[] = {
        {"missing file", {}, kOpenFailed, 0},
        {"nineteen bytes", cut(v2, 19), kVersionFailed, 0},
        {"other signature", patched(v2, 0, 0x48424F4E), kVersionFailed, 0},
        {"version 4", patched(v2, 16, 4), kVersionFailed, 0},
        {"v2 head cut short", cut(v2, 30), kHeaderFailed, 0},
        {"v2 chunk below its own head", patched(v2, 32, 15), kHeaderFailed, 0},
        {"v2 table past the end", patched(v2, 32, static_cast<std::uint32_t>(v2.size())), kHeaderFailed, 0},
        {"v2 table larger than zlib can expand", patched(v2, 36, 0xFFFFFFF0), kHeaderFailed, 0},
        {"v2 table garbled", garbledTable, kHeaderFailed, 0},
        {"v2 name longer than its field", v2Image(badRecords, 2), kEntryFailed, 1},
        {"v2 entry outside the file", v2Image(outside, 2), kEntryFailed, 1},
        {"v2 more entries than the table holds", v2Image(badRecords, 9), kEntryFailed, 1},
        {"v2 data base past the file", patched(v2, 24, 0xFFFFFFF0), kEntryFailed, 0},
        {"v3 header size 0", patched(v3, 4, 0), kEntryFailed, 0},
        {"v3 header past the end", patched(v3, 4, static_cast<std::uint32_t>(v3.size())), kEntryFailed, 0},
        {"v3 header cut short", cut(v3, 30), kEntryFailed, 0},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("bad") + ".obk";
        // All cases use the same file name, so the file of the case before must go, or a case
        // without an image would find it.
        std::filesystem::remove(folder.Temp().HostPath(name));
        if (!c.image.empty())
            folder.WriteBytes(name, c.image);
        auto archive = NewArchive();
        bool added = true;
        // Asked for as bad.ext but reported as bad.obk, because the log names the file after its
        // extension was replaced.
        const std::string log = AddLogged(*archive, "bad.ext", added);
        EXPECT_FALSE(added) << c.label;
        EXPECT_EQ(log, std::string(c.message) + "bad.obk】\n") << c.label;
        EXPECT_EQ(archive->GetCount(), c.entriesKept) << c.label;
    }
}

TEST(OBKFile, Version3DamageInsideTheHeaderOrTableIsRefused)
{
    testsupport::CArchiveFolder folder;
    advengine::CCharMap charMap;
    // The characters must be in the map before the names below can be written as indices into it.
    charMap.InternIndices("abc");

    // A compressed size beyond the header's bits.
    fileimage::CFileImageBitMaker header;
    header.WriteInt32(3);
    header.WriteBool(true);
    charMap.WriteTable(header);
    // Claims 1000 compressed bytes where the header has none left. MakeV3Image takes no sizes as
    // arguments, so this header is put together by hand.
    header.WriteInt32(1000);
    header.WriteInt32(10);
    std::vector<std::uint8_t> oversized = {'O', 'B', 'K', 'H'};
    const auto size = static_cast<std::uint32_t>(header.GetImage().size());
    // The header's size goes in as four raw bytes right behind the tag, the same field at offset 4
    // that the version-3 cases above patch.
    oversized.insert(oversized.end(), reinterpret_cast<const std::uint8_t*>(&size),
                     reinterpret_cast<const std::uint8_t*>(&size) + 4);
    oversized.insert(oversized.end(), header.GetImage().begin(), header.GetImage().end());
    // Leaves bytes behind the header, so that the file itself is not too short and only the
    // compressed size is wrong.
    oversized.resize(oversized.size() + 40, 0);

    // A table that ends inside its second entry.
    fileimage::CFileImageBitMaker table;
    table.WriteBits(0, 1);
    // Two entries are announced. The first is complete, with offset 0 and size 1 inside the one
    // byte of data, and is kept; the second stops after its name, without its four numbers.
    table.WriteInt32(2);
    table.WriteBits(0, 2);
    advengine::CCharMap::WriteIndices(table, charMap.FindIndices("ab"));
    for (const int value : {0, 0, 0, 1})
        table.WriteInt32(value);
    table.WriteBits(0, 2);
    advengine::CCharMap::WriteIndices(table, charMap.FindIndices("c"));
    std::vector<std::uint8_t> shortTable;
    obkpack::MakeV3Image(charMap, true, table.GetImage(), BytesOf("x"), shortTable);

    // An entry outside the data.
    fileimage::CFileImageBitMaker far;
    far.WriteBits(0, 1);
    far.WriteInt32(1);
    far.WriteBits(0, 2);
    advengine::CCharMap::WriteIndices(far, charMap.FindIndices("a"));
    // Offset 1 and size 1 end at 2, but the data is the single byte x. As this is the first entry,
    // none is kept.
    for (const int value : {0, 0, 1, 1})
        far.WriteInt32(value);
    std::vector<std::uint8_t> outside;
    obkpack::MakeV3Image(charMap, true, far.GetImage(), BytesOf("x"), outside);

    const struct {
        const char* label;
        std::vector<std::uint8_t> image;
        int entriesKept;
    } cases[] = {{"compressed size past the header", oversized, 0},
                 {"table ends inside an entry", shortTable, 1},
                 {"entry outside the data", outside, 0}};
    for (const auto& c : cases) {
        folder.WriteBytes("v3.obk", c.image);
        // A new archive object for each case, because one object would not read the same file name
        // twice after a successful add, and kept entries would add up.
        auto archive = NewArchive();
        bool added = true;
        const std::string log = AddLogged(*archive, "v3.obk", added);
        EXPECT_FALSE(added) << c.label;
        EXPECT_EQ(log, std::string(kEntryFailed) + "v3.obk】\n") << c.label;
        EXPECT_EQ(archive->GetCount(), c.entriesKept) << c.label;
    }
}

} // namespace
