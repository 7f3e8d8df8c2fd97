/*
 * Checks how the manager finds and unpacks model files, from loose files in debug mode and from
 * compressed archive entries otherwise. A request gives the name without the .zlb suffix that the
 * archive entry carries. Three outcomes have to be kept apart: data, a missing file, which counts
 * as success without data, and a failure for an entry that is damaged or unreadable. Damage stays
 * silent, whereas an entry that cannot be read from the archive shows a message box, which the
 * tests collect with TakeBoxes.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"

#include <zlib.h>

namespace {

using namespace engine3dtest;
using sealengine::CResourceFileData;

class ModelResourceFiles : public CResourceFixture {
protected:
    // Turns the outcome into text: the contents, an empty text when the load succeeds without
    // data, or "<failed>". The optional flag passes on the raw result.
    std::string Load(const std::string& name, bool* ok = nullptr)
    {
        CResourceFileData data;
        const bool loaded = m_manager->LoadFile(name, data);
        if (ok)
            *ok = loaded;
        return loaded ? TextOf(data.GetData(), data.GetSize()) : "<failed>";
    }
};

TEST_F(ModelResourceFiles, TheLooseFileWinsOverTheArchiveInDebugModeOnly)
{
    WriteArchive({{"chara\\hero\\hero.pol.zlb", modeltool::WriteZlbContainer(BytesOf("from the archive"))}});
    WriteLoose("chara/hero/hero.pol", BytesOf("loose"));
    MakeManager(true);
    EXPECT_EQ(Load("chara\\hero\\hero.pol"), "loose");
    EXPECT_TRUE(m_manager->Exists("chara\\hero\\hero.pol"));
    // The new manager replaces the old one over the same files, so the mode alone changes the
    // answer.
    MakeManager(false);
    EXPECT_EQ(Load("chara\\hero\\hero.pol"), "from the archive");
    // The archive ignores case and the asked suffix; loose names need the file.
    EXPECT_EQ(Load("CHARA\\Hero\\HERO.POL"), "from the archive");
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ModelResourceFiles, AFolderIsNoLooseFile)
{
    WriteArchive({{"chara\\hero\\hero.pol.zlb", modeltool::WriteZlbContainer(BytesOf("archive"))}});
    // The folder stands exactly where the loose file would be, so a check that merely asks whether
    // the path exists would be misled.
    m_temp.MakeHostFolder("3D/chara/hero/hero.pol");
    MakeManager(true);
    EXPECT_FALSE(m_manager->IsLooseFile("chara\\hero\\hero.pol"));
    EXPECT_EQ(Load("chara\\hero\\hero.pol"), "archive");
}

TEST_F(ModelResourceFiles, NamesLeadingOutOfTheFolderAreNoLooseFiles)
{
    // This file lies one level above the loose folder, within reach of a name that climbs out.
    m_temp.WriteHostFile("outside.pol", "secret");
    WriteLoose("inside.pol", BytesOf("inside"));
    MakeManager(true);
    EXPECT_TRUE(m_manager->IsLooseFile("inside.pol"));
    // Two names climb with dots, the second going down one level and up two. The others are a full
    // path, a path from the drive's root and a drive letter without a backslash.
    for (const std::string& name : std::vector<std::string>{"..\\outside.pol", "sub\\..\\..\\outside.pol", m_temp.EnginePath("outside.pol"),
                                   "\\outside.pol", "C:outside.pol"}) {
        EXPECT_FALSE(m_manager->IsLooseFile(name)) << name;
        // A refused name counts as missing and not as failed, so the load succeeds without data.
        EXPECT_EQ(Load(name), "") << name;
    }
}

TEST_F(ModelResourceFiles, WithoutAnArchiveOnlyLooseFilesAreFound)
{
    WriteLoose("a.litp", BytesOf("light"));
    MakeManager(true);
    EXPECT_EQ(Load("a.litp"), "light");
    // Starts as false, so the true below must have come from the load.
    bool ok = false;
    EXPECT_EQ(Load("missing.litp", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(m_manager->Exists("missing.litp"));
    common::CInterfacePtr<IMemory> memory;
    // A missing entry returns true and leaves the memory unset, so callers have to check both.
    EXPECT_TRUE(m_manager->LoadZLBEntry("a.litp", memory));
    EXPECT_FALSE(memory.IsSet());
    MakeManager(false);
    EXPECT_FALSE(m_manager->Exists("a.litp"));
}

TEST_F(ModelResourceFiles, ACompressedSizeOfZeroGivesAnEmptyMemory)
{
    // The header claims 100 inflated bytes but 0 compressed ones, and the compressed size decides.
    // The memory is set with size 0, unlike for a missing entry, where it stays unset.
    WriteArchive({{"empty.pol.zlb", modeltool::MakeZlbImage(0, 100, 0, {})}});
    MakeManager(false);
    common::CInterfacePtr<IMemory> memory;
    ASSERT_TRUE(m_manager->LoadZLBEntry("empty.pol", memory));
    ASSERT_TRUE(memory.IsSet());
    EXPECT_EQ(memory.Get()->GetSize(), 0);
    // A loader then finds no data in its record.
    CResourceFileData data;
    EXPECT_TRUE(m_manager->LoadFile("empty.pol", data));
    EXPECT_FALSE(data.HasData());
}

TEST_F(ModelResourceFiles, DamagedContainersFailWithoutAMessage)
{
    const Bytes asset = BytesOf(std::string(3000, 'x') + "end");
    const Bytes good = modeltool::WriteZlbContainer(asset);
    // The container's header takes 16 bytes; the zlib stream follows. The cases below pair this
    // stream with altered headers.
    const Bytes stream(good.begin() + 16, good.end());
    const auto size = static_cast<std::int32_t>(asset.size());
    const auto packed = static_cast<std::int32_t>(stream.size());
    Bytes badTag = good;
    badTag[0] = 'Z' + 1;
    Bytes damagedStream = good;
    // The last four bytes of a zlib stream are its checksum, so the data before them still
    // inflates and the error shows at the very end.
    damagedStream[good.size() - 2] ^= 0xFF; // the checksum
    struct SCase {
        const char* what;
        Bytes image;
    };
    // The asset has 3003 bytes, so the two cases beside the true size claim 3004 and 3002, and
    // being one byte off in either direction has to fail. Deflate cannot expand data by more than
    // about 1032 to 1, so a claim above packed * 1032 can be refused from the header alone.
    const SCase cases[] = {
        {"version 1", modeltool::MakeZlbImage(1, size, packed, stream)},
        {"stream past the entry", modeltool::MakeZlbImage(0, size, packed + 1, stream)},
        {"header cut short", Bytes(good.begin(), good.begin() + 12)},
        {"wrong tag", badTag},
        {"negative inflated size", modeltool::MakeZlbImage(0, -1, packed, stream)},
        {"beyond what any stream gives", modeltool::MakeZlbImage(0, packed * 1032 + 1, packed, stream)},
        {"more than the stream gives", modeltool::MakeZlbImage(0, size + 1, packed, stream)},
        {"less than the stream gives", modeltool::MakeZlbImage(0, size - 1, packed, stream)},
        {"damaged stream", damagedStream},
    };
    // The good entry shows that the container itself loads. The zero entry has no bytes at all,
    // not even a header, and fails, unlike a header that gives a compressed size of 0.
    std::vector<obkpack::SPackEntry> entries = {{"good.pol.zlb", good}, {"zero.pol.zlb", {}}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({"case" + std::to_string(i) + ".pol.zlb", cases[i].image});
    WriteArchive(entries);
    MakeManager(false);
    // One pointer serves these loads in turn. It holds the good data first, so finding it unset
    // later shows that a failed load also clears it.
    common::CInterfacePtr<IMemory> memory;
    ASSERT_TRUE(m_manager->LoadZLBEntry("good.pol", memory));
    EXPECT_EQ(TextOf(memory.Get()->GetBuffer(), memory.Get()->GetSize()), TextOf(asset.data(), size));
    EXPECT_FALSE(m_manager->LoadZLBEntry("zero.pol", memory));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(m_manager->LoadZLBEntry("case" + std::to_string(i) + ".pol", memory)) << cases[i].what;
        EXPECT_FALSE(memory.IsSet()) << cases[i].what;
    }
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ModelResourceFiles, AnEntryThatCannotBeReadIsReportedWithTheNameAsAsked)
{
    WriteArchive({{"chara\\hero\\hero.pol.zlb", modeltool::WriteZlbContainer(BytesOf("model"))}});
    MakeManager(false);
    // The archive's table was read; its entries are gone from the file.
    m_temp.WriteHostFile("3D.obk", "cut");
    // Starts as true, so the false below must have come from the load.
    bool ok = true;
    Load("Chara\\Hero\\hero.pol", &ok);
    EXPECT_FALSE(ok);
    // The message keeps the upper case letters of the request and adds the suffix, although the
    // archive stores the name in lower case.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(sealengine::texts::kArchiveEntryFailed,
                                                                 "Chara\\Hero\\hero.pol.zlb")});
}

TEST_F(ModelResourceFiles, TheRecordGivesTheMemoryElseTheLooseBytes)
{
    CResourceFileData data;
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetSize(), 0);
    data.Bytes() = BytesOf("loose");
    EXPECT_EQ(TextOf(data.GetData(), data.GetSize()), "loose");
    // The loose bytes are still in the record, so this shows that the memory goes first when both
    // are present.
    data.Memory().Reset(new common::CIMemory("mem", 3));
    EXPECT_EQ(TextOf(data.GetData(), data.GetSize()), "mem");
}

} // namespace
