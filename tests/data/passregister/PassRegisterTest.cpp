/*
 * Checks a register of int and string marks, first as a single object and then by id through the
 * program-wide manager, mostly by the bytes it leaves in the save folder. A register needs a file
 * name before it does anything. Its first use reads that file, and from then on the marks live in
 * memory and a real change writes the whole set out again. The stored body is a 32-bit count and
 * the ints, then a count and the strings, each string ending in a NUL. A failed write shows a box,
 * while a file that cannot be read fails without one.
 */
#include "data/passregister/PassRegister.h"

#include "data/savedata/CompressedSaveImage.h"
#include "tests/data/SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using passregister::CPassRegister;
using Bytes = std::vector<std::uint8_t>;

const std::string kNoFileName = "ファイル名が登録されていない状態で機能が呼び出されました";

class PassRegister : public testsupport::CSaveStoreTest {
protected:
    // Unpacks the image so that tests compare the body and do not depend on the compressed bytes.
    // A failed read is only recorded here, so the caller's own comparison still runs and may
    // report a second failure.
    Bytes StoredBody(const std::string& name) const
    {
        Bytes body;
        EXPECT_EQ(savedata::ReadCompressedSaveImage(ReadFile(name), "PSR", name, 1u << 20, body), savedata::EImageRead::Body);
        return body;
    }
    // Relies on the text ReadHostFile gives for an absent file, so a file holding exactly that
    // text would count as absent too.
    bool Exists(const std::string& name) const { return temp.ReadHostFile(name) != "<missing>"; }
    void Remove(const std::string& name) const { std::remove(temp.HostPath(name).c_str()); }
};

TEST_F(PassRegister, EveryOperationNeedsAFileName)
{
    CPassRegister reg;
    EXPECT_FALSE(reg.AddInt(1));
    EXPECT_FALSE(reg.HasString("a"));
    EXPECT_FALSE(reg.Clear());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoFileName, kNoFileName, kNoFileName}));
}

TEST_F(PassRegister, ChangesAreWrittenAtOnceAndOnlyWhenTheyChangeSomething)
{
    CPassRegister reg;
    reg.SetFileName("pass.sav");
    EXPECT_TRUE(reg.AddInt(7));
    // Twelve bytes: int count 1, the int 7, string count 0, each with its low byte first.
    EXPECT_EQ(StoredBody("pass.sav"), (Bytes{1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));

    // Deletes the file before the operation, so any write would bring it back. The operation must
    // succeed from the marks in memory and leave the file absent.
    const auto unchanged = [&](auto operation) {
        Remove("pass.sav");
        EXPECT_TRUE(operation());
        return !Exists("pass.sav");
    };
    EXPECT_TRUE(unchanged([&] { return reg.AddInt(7); }));
    EXPECT_TRUE(unchanged([&] { return reg.RemoveInt(8); }));
    EXPECT_TRUE(unchanged([&] { return reg.RemoveString("absent"); }));
    // Taking out the last mark leaves the register empty, which is what gives the Clear below
    // nothing to change.
    EXPECT_TRUE(reg.RemoveInt(7));
    EXPECT_TRUE(unchanged([&] { return reg.Clear(); }));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PassRegister, MarksAreStoredInOrderAndReadBackOnFirstUse)
{
    {
        CPassRegister reg;
        reg.SetFileName("p.sav");
        // Added out of order on purpose: the file must hold them as -2, 5, 30, which is signed
        // order, although -2 is stored as FE FF FF FF.
        for (const int value : {30, -2, 5})
            ASSERT_TRUE(reg.AddInt(value));
        for (const char* text : {"b", "\x83\x5C", "a"})
            ASSERT_TRUE(reg.AddString(text));
    }
    // Strings sort by unsigned byte, so the one starting with 0x83 follows "b" (0x62); compared as
    // signed chars it would come first.
    EXPECT_EQ(StoredBody("p.sav"), (Bytes{3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 30, 0, 0, 0,
                                          3, 0, 0, 0, 'a', 0, 'b', 0, 0x83, 0x5C, 0}));
    CPassRegister reg;
    reg.SetFileName("p.sav");
    EXPECT_TRUE(reg.HasInt(-2));
    EXPECT_TRUE(reg.HasString("\x83\x5C"));
    EXPECT_FALSE(reg.HasInt(4));
    EXPECT_TRUE(reg.Clear());
    // Clearing writes two zero counts and keeps the file.
    EXPECT_EQ(StoredBody("p.sav"), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PassRegister, ANewFileNameTakesTheMarksAlongWithoutReadingIt)
{
    CPassRegister other;
    other.SetFileName("other.sav");
    ASSERT_TRUE(other.AddInt(99));

    CPassRegister reg;
    reg.SetFileName("first.sav");
    ASSERT_TRUE(reg.AddInt(1));
    // The marks are already in memory, so the new name only decides where the next change is
    // written.
    reg.SetFileName("other.sav");
    EXPECT_FALSE(reg.HasInt(99));
    ASSERT_TRUE(reg.AddInt(2));
    // Adding 2 replaces the whole file with 1 and 2, and the 99 stored there by the other register
    // is lost.
    EXPECT_EQ(StoredBody("other.sav"), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PassRegister, ADamagedFileFailsEveryOperationQuietlyUntilItIsReplaced)
{
    Bytes good;
    // A body with the one int 4 and no strings; the patched cases change a single byte of its
    // image.
    ASSERT_TRUE(savedata::MakeCompressedSaveImage("PSR", {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, good));
    const auto patched = [&](std::size_t offset, std::uint8_t value) {
        Bytes copy = good;
        copy[offset] = value;
        return copy;
    };
    // Two ints, 4 and 1, then one string whose "a" ends the body with no NUL after it.
    Bytes cutBody;
    ASSERT_TRUE(savedata::MakeCompressedSaveImage("PSR", {2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a'}, cutBody));
    // The count says 2147483647 ints and no bytes follow. Four times that number does not fit in
    // 32 bits, so a reader that multiplies before checking could be misled.
    Bytes hugeCount;
    ASSERT_TRUE(savedata::MakeCompressedSaveImage("PSR", {0xFF, 0xFF, 0xFF, 0x7F}, hugeCount));
    const struct {
        const char* label;
        Bytes image;
    } cases[] = {{"other tag", patched(0, 'Q')},
                 {"version 1", patched(4, 1)},
                 {"string without its NUL", cutBody},
                 {"more ints than the body holds", hugeCount}};
    for (const auto& c : cases) {
        WriteFile("d.sav", c.image);
        CPassRegister reg;
        reg.SetFileName("d.sav");
        EXPECT_FALSE(reg.HasInt(4)) << c.label;
        EXPECT_FALSE(reg.AddInt(5)) << c.label;
        // The refused AddInt must not write either, or one new mark would replace a file that
        // might still be recovered.
        EXPECT_EQ(ReadFile("d.sav"), c.image) << c.label;
        WriteFile("d.sav", good);
        // The same object reads again after a failure, so a replaced file is picked up without
        // setting the name anew.
        EXPECT_TRUE(reg.HasInt(4)) << c.label;
        EXPECT_TRUE(reg.GetStrings().empty()) << c.label;
    }
    EXPECT_TRUE(Boxes().empty());

    // Empty files and images without a body hold no marks.
    WriteFile("e.sav", {});
    CPassRegister empty;
    empty.SetFileName("e.sav");
    EXPECT_TRUE(empty.AddString("x"));
}

TEST_F(PassRegister, FailedWritesShowTheFailureAndKeepTheChange)
{
    CPassRegister reg;
    reg.SetFileName("missing\\p.sav");
    // The mark 1 stays in memory although the call reports failure. The next write that succeeds
    // therefore stores 1 and 2 together.
    EXPECT_FALSE(reg.AddInt(1));
    EXPECT_EQ(Boxes(), std::vector<std::string>{SaveFailed("missing\\p.sav")});
    temp.MakeHostFolder("missing");
    EXPECT_TRUE(reg.AddInt(2));
    EXPECT_EQ(StoredBody("missing/p.sav"), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PassRegister, TheLibraryOperationsWorkByIdOnTheProgramWideManager)
{
    EXPECT_FALSE(SetPassRegisterFileName(1, "a.sav"));
    ASSERT_TRUE(CreatePassRegister());
    EXPECT_TRUE(SetPassRegisterFileName(1, "a.sav"));
    EXPECT_TRUE(SetPassRegisterFileName(2, "b.sav"));
    EXPECT_TRUE(AddPassInt(1, 10));
    EXPECT_TRUE(AddPassString(2, "s"));
    EXPECT_TRUE(HasPassInt(1, 10));
    EXPECT_FALSE(HasPassInt(2, 10));
    EXPECT_TRUE(HasPassString(2, "s"));
    EXPECT_TRUE(RemovePassString(2, "s"));
    EXPECT_TRUE(RemovePassInt(1, 10));
    EXPECT_TRUE(AddPassInt(1, 11));
    EXPECT_TRUE(ClearPass(1));
    EXPECT_FALSE(HasPassInt(3, 1)) << "no file name";
    // A new manager reads the files again.
    ASSERT_TRUE(CreatePassRegister());
    EXPECT_TRUE(SetPassRegisterFileName(2, "b.sav"));
    // The name is set and the file read again, so the answer comes from what the removal wrote,
    // not from a lack of a name.
    EXPECT_FALSE(HasPassString(2, "s"));
    DestroyPassRegister();
    EXPECT_FALSE(HasPassInt(1, 1));
}

} // namespace
