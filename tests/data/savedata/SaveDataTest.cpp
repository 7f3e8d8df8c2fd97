/*
 * Tests two layers of saving: whole files in the save folder, and the compressed image that can be
 * stored in such a file. File names are relative to a folder that CSaveFolder sets for the length
 * of a test, and calls go either through free functions or through a service object. The image
 * tests work in memory only: they make one good image, change single bytes of its head or stream,
 * and check which kind of answer the reader gives.
 */
#include "data/savedata/SaveData.h"

#include "data/savedata/CompressedSaveImage.h"
#include "foundation/common/InterfacePtr.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SaveData, NothingIsThereBeforeTheSaveFolderIsKnown)
{
    testsupport::CSaveFolder unset("");
    Bytes bytes;
    EXPECT_FALSE(WriteSaveFile("a.sav", {1}));
    EXPECT_EQ(ReadSaveFile("a.sav", 4096, bytes), EBoundedRead::Failed);
    EXPECT_FALSE(SaveFileExists("a.sav"));
    // Deleting succeeds where nothing is there to delete, even with no folder set, unlike the
    // other three calls.
    EXPECT_TRUE(DeleteSaveFile("a.sav"));
}

TEST(SaveData, WholeFilesAreWrittenReplacedReadAndDeleted)
{
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save(temp.Engine());
    // Held by a plain pointer, so the Release at the end must be reached. The checks before it are
    // EXPECTs, which carry on after a failure, where an ASSERT would return early and leak the
    // object.
    auto* service = new savedata::CSaveData;
    // Starts with a byte in it so that reading the empty file has something to clear.
    Bytes bytes = {9};

    EXPECT_TRUE(service->WriteSaveFile("empty.sav", {}));
    EXPECT_EQ(service->ReadSaveFile("empty.sav", 4096, bytes), EBoundedRead::Read);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(temp.ReadHostFile("empty.sav"), "");

    EXPECT_TRUE(service->WriteSaveFile("a.sav", {1, 2, 3, 4}));
    // The second save is shorter than the first, so writing over the old bytes without cutting the
    // file would leave 2, 3, 4 behind.
    EXPECT_TRUE(service->WriteSaveFile("a.sav", {5}));
    EXPECT_EQ(service->ReadSaveFile("a.sav", 4096, bytes), EBoundedRead::Read);
    EXPECT_EQ(bytes, Bytes{5});
    EXPECT_TRUE(service->SaveFileExists("a.sav"));
    EXPECT_TRUE(service->DeleteSaveFile("a.sav"));
    EXPECT_FALSE(service->SaveFileExists("a.sav"));
    EXPECT_EQ(service->ReadSaveFile("a.sav", 4096, bytes), EBoundedRead::Failed);

    // Also creates "sub", which the next write needs, since writing makes no folders.
    temp.MakeHostFolder("sub/folder.sav");
    EXPECT_TRUE(service->WriteSaveFile("sub\\b.sav", {7}));
    EXPECT_EQ(temp.ReadHostFile("sub/b.sav"), "\x07");
    // A folder does not count as a save file: it is reported as absent, and deleting it succeeds
    // as for a missing file without touching its neighbour.
    EXPECT_FALSE(service->SaveFileExists("sub\\folder.sav"));
    EXPECT_TRUE(service->DeleteSaveFile("sub\\folder.sav"));
    EXPECT_EQ(temp.ReadHostFile("sub/b.sav"), "\x07");
    service->Release();
}

// Names come from scripts: none may reach a file outside the save folder.
TEST(SaveData, NamesLeadingOutOfTheSaveFolderFail)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("save/sub");
    temp.WriteHostFile("outside.sav", "keep");
    // The save folder lies one level below outside.sav, so a name that climbs one step would reach
    // a real file and the damage would show.
    testsupport::CSaveFolder save(temp.EnginePath("save\\"));
    const std::string rooted = temp.EnginePath("outside.sav");
    Bytes bytes;
    // The names climb with either slash, go down one level and up two, or start from a root or a
    // drive. "c:outside.sav" has no slash at all, so a check for separators alone would let it
    // through.
    for (const std::string& name : {std::string("..\\outside.sav"), std::string("sub\\..\\..\\outside.sav"),
                                    std::string("../outside.sav"), rooted, std::string("C:\\outside.sav"),
                                    std::string("c:outside.sav"), std::string("/tmp/outside.sav")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteSaveFile(name, {1}));
        EXPECT_EQ(ReadSaveFile(name, 4096, bytes), EBoundedRead::Failed);
        EXPECT_FALSE(SaveFileExists(name));
        // Deleting a missing file gives true, so false here means that the name itself was
        // refused.
        EXPECT_FALSE(DeleteSaveFile(name));
        EXPECT_EQ(temp.ReadHostFile("outside.sav"), "keep");
    }
    EXPECT_TRUE(WriteSaveFile("sub\\in.sav", {2}));
    EXPECT_EQ(ReadSaveFile("sub\\in.sav", 4096, bytes), EBoundedRead::Read);
    EXPECT_EQ(bytes, Bytes{2});
    EXPECT_TRUE(DeleteSaveFile("sub\\in.sav"));
    EXPECT_FALSE(SaveFileExists("sub\\in.sav"));
}

TEST(SaveData, AFailedWriteLeavesTheOldSaveWhole)
{
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save(temp.Engine());
    common::CInterfacePtr<ISaveData> service = common::CInterfacePtr<ISaveData>::Attach(new savedata::CSaveData);
    ASSERT_TRUE(service.Get()->WriteSaveFile("slot.sav", {'o', 'l', 'd'}));

    // A file-size limit makes the disk look full part-way through the new save.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The new save has 100000 bytes against a limit of 4096, so writing stops part-way.
        // SIGXFSZ is ignored because it would otherwise end the process instead of letting the
        // write return an error. The child process keeps the limit away from later tests, as an
        // ordinary process cannot raise a lowered hard limit again.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return service.Get()->WriteSaveFile("slot.sav", Bytes(100000, 'n')) ? 1 : 0;
    }), 0) << "the write must report failure";
    Bytes bytes;
    ASSERT_EQ(service.Get()->ReadSaveFile("slot.sav", 4096, bytes), EBoundedRead::Read);
    EXPECT_EQ(bytes, (Bytes{'o', 'l', 'd'}));
    // Counts everything in the folder: a leftover temporary file would make it 2.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.Host()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no half-written file left beside it";

    // A folder that is not there takes nothing and makes nothing.
    EXPECT_FALSE(service.Get()->WriteSaveFile("missing\\slot.sav", {1}));
    EXPECT_FALSE(service.Get()->SaveFileExists("missing\\slot.sav"));
}

TEST(CompressedSaveImage, RoundTripsAndRefusesWhatDoesNotMatch)
{
    const Bytes body = {'b', 'o', 'd', 'y', 0, 1, 2};
    Bytes image;
    ASSERT_TRUE(savedata::MakeCompressedSaveImage("TAG", body, image));
    Bytes read;
    // The largest body the reader may accept, 1048576 bytes; the size cases below are chosen
    // around it.
    constexpr std::uint32_t kBound = 1u << 20;
    EXPECT_EQ(savedata::ReadCompressedSaveImage(image, "TAG", "a.sav", kBound, read), savedata::EImageRead::Body);
    EXPECT_EQ(read, body);
    // The head is 16 bytes: the tag padded to four, a zero version, the body size 7 and the
    // compressed size, which is the image less its head. Numbers have their low byte first.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), (Bytes{'T', 'A', 'G', 0, 0, 0, 0, 0, 7, 0, 0, 0,
                                                              static_cast<std::uint8_t>(image.size() - 16), 0, 0, 0}));

    // Offset 0 lies in the tag, 4 in the version, 8 to 11 in the body size and 12 to 15 in the
    // compressed size. Both sizes are below 256, so zeroing their first byte makes them 0.
    const auto patched = [&](std::size_t offset, std::uint8_t value) {
        Bytes copy = image;
        copy[offset] = value;
        return copy;
    };
    Bytes truncated(image.begin(), image.end() - 1);
    // Setting byte 10 to 0x0F claims 983047 bytes, within the bound but more than so short a
    // stream can expand to; 0x7F claims 8323079, past the bound. Byte 11 at 0x80 sets the sign
    // bit. A claimed size of 8 has a valid stream that yields only 7. The damaged last byte
    // belongs to zlib's closing checksum, so the data unpacks but does not verify.
    const struct {
        const char* label;
        Bytes image;
        savedata::EImageRead expected;
    } cases[] = {
        {"other tag", patched(0, 'X'), savedata::EImageRead::Failed},
        {"version 1", patched(4, 1), savedata::EImageRead::Failed},
        {"body size 0", patched(8, 0), savedata::EImageRead::NoBody},
        {"compressed size 0", patched(12, 0), savedata::EImageRead::NoBody},
        {"negative body", patched(11, 0x80), savedata::EImageRead::Failed},
        {"body beyond what zlib can give", patched(10, 0x0F), savedata::EImageRead::Failed},
        {"body past the reader's bound", patched(10, 0x7F), savedata::EImageRead::Refused},
        {"stream ending short of the body", patched(8, 8), savedata::EImageRead::Refused},
        {"compressed bytes cut short", truncated, savedata::EImageRead::Failed},
        {"stream damaged", patched(image.size() - 1, image.back() ^ 0xFF), savedata::EImageRead::Failed},
        {"head cut short", Bytes(image.begin(), image.begin() + 10), savedata::EImageRead::Failed},
        {"empty", Bytes{}, savedata::EImageRead::Failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(savedata::ReadCompressedSaveImage(c.image, "TAG", "a.sav", kBound, read), c.expected) << c.label;
}

} // namespace
