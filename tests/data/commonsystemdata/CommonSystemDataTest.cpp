/*
 * Tests a store of named, typed values that is saved to a single file in the save folder and
 * loaded back. Tests set values on one CCommonSystemData, save, and load them into another, or
 * write a hand-made body and look at what loading makes of it. The body sits in a compressed image
 * tagged CSD, so WriteImage and StoredBody convert on the way in and out. The last test goes
 * through the free functions, which share one component that must be created first.
 */
#include "data/commonsystemdata/CommonSystemData.h"

#include "data/savedata/CompressedSaveImage.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/data/SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using commonsystemdata::CCommonSystemData;
using Bytes = std::vector<std::uint8_t>;

const char* const kFile = "CommonSystemData.sav";

class CommonSystemData : public testsupport::CSaveStoreTest {
protected:
    // Returns nothing because ASSERT_TRUE can only leave a void function; a failure ends this
    // helper, not the calling test.
    void WriteImage(const Bytes& body) const
    {
        Bytes image;
        ASSERT_TRUE(savedata::MakeCompressedSaveImage("CSD", body, image));
        WriteFile(kFile, image);
    }
    Bytes StoredBody() const
    {
        Bytes body;
        // EXPECT rather than ASSERT, since the function returns a value; after a failed read the
        // caller compares whatever body holds.
        EXPECT_EQ(savedata::ReadCompressedSaveImage(ReadFile(kFile), "CSD", kFile, 1u << 20, body), savedata::EImageRead::Body);
        return body;
    }
};

TEST_F(CommonSystemData, WithoutAFileLoadingSucceedsAndLeavesTheValues)
{
    CCommonSystemData data;
    ASSERT_TRUE(data.SetInt("kept", 1));
    EXPECT_TRUE(data.Load());
    EXPECT_EQ(data.GetProperties().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommonSystemData, ANameKeepsTheTypeItWasFirstGiven)
{
    CCommonSystemData data;
    EXPECT_TRUE(data.SetInt("n", 5));
    EXPECT_FALSE(data.SetFloat("n", 1.5f));
    EXPECT_TRUE(data.SetInt("n", 6));
    std::int32_t i = 0;
    float f = 7.25f;
    EXPECT_TRUE(data.GetInt("n", i));
    EXPECT_EQ(i, 6);
    EXPECT_FALSE(data.GetFloat("n", f));
    EXPECT_EQ(f, 7.25f);
    EXPECT_FALSE(data.GetInt("missing", i));
}

TEST_F(CommonSystemData, ValuesSurviveSavingWithEveryBit)
{
    const float nan = std::bit_cast<float>(0x7FC12345u);
    {
        CCommonSystemData data;
        data.SetInt("int", INT_MIN);
        data.SetFloat("nan", nan);
        data.SetFloat("zero", -0.0f);
        data.SetString("text", "\x83\x5C\x83\x8B");
        data.SetString("empty", "");
        data.SetBool("yes", true);
        data.SetBool("no", false);
        ASSERT_TRUE(data.Save());
    }
    CCommonSystemData data;
    ASSERT_TRUE(data.Load());
    std::int32_t i = 0;
    float f = 0;
    std::string s = "x";
    bool b = false;
    EXPECT_TRUE(data.GetInt("int", i) && i == INT_MIN);
    EXPECT_TRUE(data.GetFloat("nan", f));
    // Compared as bits: a NaN is unequal even to itself, and -0.0 equals 0.0, so a float
    // comparison could not tell whether the bits survived.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x7FC12345u);
    EXPECT_TRUE(data.GetFloat("zero", f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x80000000u);
    EXPECT_TRUE(data.GetString("text", s) && s == "\x83\x5C\x83\x8B");
    // s still holds the text read above, so the empty string has to replace it; b likewise goes
    // from true to false below.
    EXPECT_TRUE(data.GetString("empty", s) && s.empty());
    EXPECT_TRUE(data.GetBool("yes", b) && b);
    EXPECT_TRUE(data.GetBool("no", b) && !b);
    EXPECT_EQ(data.GetProperties().size(), 7u);
}

TEST_F(CommonSystemData, TheBodyListsPropertiesInNameOrderWithBoolsAsInt32)
{
    CCommonSystemData data;
    data.SetBool("b", true);
    data.SetInt("a", 3);
    ASSERT_TRUE(data.Save());
    // The bytes are the count 2, then per property the name with its NUL, the type and the value,
    // numbers as little-endian 32-bit: a, type 1, 3, then b, type 4, 1. b was set first, yet a
    // comes first.
    EXPECT_EQ(StoredBody(), (Bytes{2, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 3, 0, 0, 0, 'b', 0, 4, 0, 0, 0, 1, 0, 0, 0}));

    // An empty map is written as a body with count 0.
    std::remove(temp.HostPath(kFile).c_str());
    CCommonSystemData empty;
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(StoredBody(), (Bytes{0, 0, 0, 0}));
}

TEST_F(CommonSystemData, AnyNonZeroBoolReadsAsTrue)
{
    WriteImage({1, 0, 0, 0, 'b', 0, 4, 0, 0, 0, 7, 0, 0, 0});
    CCommonSystemData data;
    ASSERT_TRUE(data.Load());
    bool b = false;
    EXPECT_TRUE(data.GetBool("b", b));
    EXPECT_TRUE(b);
}

TEST_F(CommonSystemData, AnEmptyFileShowsTheReadFailure)
{
    // An existing file of no bytes is treated unlike a missing one, which loads quietly.
    WriteFile(kFile, {});
    CCommonSystemData data;
    EXPECT_FALSE(data.Load());
    EXPECT_EQ(Boxes(), std::vector<std::string>{LoadFailed(kFile)});
}

TEST_F(CommonSystemData, DamagedFilesFailQuietlyKeepingWholePropertiesReadBefore)
{
    Bytes good;
    ASSERT_TRUE(savedata::MakeCompressedSaveImage("CSD", {1, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 3, 0, 0, 0}, good));
    Bytes otherTag = good;
    otherTag[0] = 'X';
    Bytes version = good;
    version[4] = 1;
    const struct {
        const char* label;
        Bytes image;
    } cases[] = {{"other tag", otherTag}, {"version 1", version}, {"cut short", Bytes(good.begin(), good.end() - 3)}};
    for (const auto& c : cases) {
        WriteFile(kFile, c.image);
        CCommonSystemData data;
        EXPECT_FALSE(data.Load()) << c.label;
    }

    // The second property has an unknown type; the one before it stays and
    // saving still works.
    WriteImage({3, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 3, 0, 0, 0, 'b', 0, 9, 0, 0, 0, 'c', 0, 1, 0, 0, 0, 5, 0, 0, 0});
    CCommonSystemData data;
    EXPECT_FALSE(data.Load());
    EXPECT_EQ(data.GetProperties().size(), 1u);
    EXPECT_TRUE(data.Save());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommonSystemData, SavingWithoutLoadingKeepsTheStoredValuesUnderThisRunsOnes)
{
    {
        CCommonSystemData earlier;
        earlier.SetInt("a", 1);
        earlier.SetString("b", "x");
        ASSERT_TRUE(earlier.Save());
    }
    {
        CCommonSystemData run;
        run.SetInt("a", 2);
        run.SetFloat("c", 0.5f);
        // run never loaded: a keeps this run's 2, b comes from the file, and c is new.
        ASSERT_TRUE(run.Save());
    }
    CCommonSystemData data;
    ASSERT_TRUE(data.Load());
    std::int32_t a = 0;
    std::string b;
    float c = 0;
    EXPECT_TRUE(data.GetInt("a", a) && a == 2);
    EXPECT_TRUE(data.GetString("b", b) && b == "x");
    EXPECT_TRUE(data.GetFloat("c", c) && c == 0.5f);
}

TEST_F(CommonSystemData, AFailedWriteShowsTheSaveFailure)
{
    // This second save folder takes over from the fixture's and names a folder that was not
    // created, so the write fails.
    testsupport::CSaveFolder missing(temp.Engine() + "\\missing");
    CCommonSystemData data;
    data.SetInt("a", 1);
    EXPECT_FALSE(data.Save());
    EXPECT_EQ(Boxes(), std::vector<std::string>{SaveFailed(kFile)});
}

TEST_F(CommonSystemData, TheLibraryOperationsNeedTheComponent)
{
    std::int32_t i = 0;
    EXPECT_FALSE(SetCommonInt("a", 1));
    EXPECT_FALSE(LoadCommonSystemData());
    ASSERT_TRUE(CreateCommonSystemData());
    EXPECT_TRUE(LoadCommonSystemData());
    EXPECT_TRUE(SetCommonInt("a", 1));
    EXPECT_TRUE(GetCommonInt("a", i) && i == 1);
    // a already holds an int, so the string is refused.
    EXPECT_FALSE(SetCommonString("a", "text"));
    // A new component starts empty, and destruction writes nothing.
    ASSERT_TRUE(CreateCommonSystemData());
    EXPECT_FALSE(GetCommonInt("a", i));
    DestroyCommonSystemData();
    EXPECT_EQ(temp.ReadHostFile(kFile), "<missing>");
    EXPECT_FALSE(SaveCommonSystemData());
}

} // namespace
