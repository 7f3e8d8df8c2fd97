/*
 * Checks the replacement pairs of a Flat along three paths: set and removed by hand, saved to and
 * loaded from a binary record, and written to and read from EX text. The fixture starts the
 * frame's components first, so that a replacement CG name can be turned into a real surface whose
 * size and reference count are read. The record and the text tests fill their table with the same
 * sample, so a change to that sample must be carried into the expected bytes and the expected
 * lines alike. Tables that are loaded into hold an older pair beforehand, which shows that reading
 * replaces pairs rather than adding to them.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/flat/FlatProxyData.h"
#include "platform/TextCodec.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using partsengine::CFlatProxyData;
using Bytes = std::vector<std::uint8_t>;

// The CG manager with two replacement pictures, "r1" (8 x 8) and "r2"
// (16 x 4).
class FlatProxyData : public ::testing::Test {
protected:
    FlatProxyData() : m_frame(testsupport::CPartsFrameFixture::WithPatterns({{"r1", 8, 8}, {"r2", 16, 4}})) {}
    void SetUp() override { ASSERT_TRUE(m_frame.IsStarted()); }
    ~FlatProxyData() override
    {
        if (m_reader)
            m_reader->Release();
    }

    // The node "flat" of EX text written in UTF-8.
    IEXTreeReader* Node(const std::string& utf8)
    {
        // The line "flat" becomes the root, so the caller's lines must start with "*\t" to stand
        // one level below it. The whole text is converted together, as the reader is given CP932
        // bytes.
        const std::string text = platform::Utf8ToCp932("flat\n" + utf8);
        if (m_reader)
            m_reader->Release();
        m_reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()));
        // The reader stays held in m_reader until the next call or the end of the test, so a node
        // should be used before Node is called again.
        return m_reader ? m_reader->GetTree("flat") : nullptr;
    }

    testsupport::CPartsFrameFixture m_frame;
    IEXReader* m_reader = nullptr;
};

int HoldersOf(IInterface* object)
{
    // AddRef answers the count with its own reference in it: an object held twice gives 3, hence
    // 2. The object must already be held by someone, or the Release below would be its last.
    const int count = object->AddRef() - 1;
    object->Release();
    return count;
}

void AppendCString(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void AppendInt(Bytes& out, std::int32_t value)
{
    // The bytes are copied in the machine's own order; on a little-endian one 2 becomes 02 00 00
    // 00, which the expected records rely on.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// Two CG pairs and a sound pair, the first CG name written with a slash.
void FillSample(CFlatProxyData& proxy)
{
    // "dir/b" goes in before "a", yet the record and the text list "a" first, so the order is seen
    // to come from the keys and not from the calls.
    proxy.SetCGProxy("dir/b", "r1");
    proxy.SetCGProxy("a", "path\\r2");
    proxy.SetSoundProxy("voice/s", "t");
    proxy.playSpeed = 1.5f;
}

TEST_F(FlatProxyData, PairsAreFoundByEitherSlashAndHoldTheirReplacementCG)
{
    CFlatProxyData proxy;
    proxy.SetCGProxy("dir/a", "r1");
    EXPECT_TRUE(proxy.HasCGProxy("dir\\a"));
    EXPECT_EQ(proxy.GetCGProxy("dir\\a"), "r1");
    ICGSurface* first = proxy.GetCGTexture("dir/a");
    ASSERT_NE(first, nullptr);
    int width = 0, height = 0;
    proxy.GetCGProxySize("dir\\a", width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);

    // Set again: one pair, the new CG, the first one let go.
    first->AddRef();
    // The reference just taken keeps the CG alive after the proxy drops it, so the count can still
    // be read. Setting the same name with the other slash must take off exactly one.
    const int heldBefore = HoldersOf(first);
    proxy.SetCGProxy("dir\\a", "r2");
    EXPECT_EQ(HoldersOf(first), heldBefore - 1);
    first->Release();
    proxy.GetCGProxySize("dir/a", width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 4);

    // A name the CG manager lacks still makes a pair, without a CG.
    proxy.SetCGProxy("b", "missing");
    EXPECT_TRUE(proxy.HasCGProxy("b"));
    EXPECT_EQ(proxy.GetCGTexture("b"), nullptr);
    // The -1 shows that a pair without a CG leaves the caller's sizes untouched instead of setting
    // them to 0.
    width = height = -1;
    proxy.GetCGProxySize("b", width, height);
    EXPECT_EQ(width, -1);

    proxy.RemoveCGProxy("nothing");
    EXPECT_TRUE(proxy.HasCGProxy("dir/a"));
    proxy.RemoveCGProxy("dir/a");
    EXPECT_FALSE(proxy.HasCGProxy("dir/a"));
    EXPECT_EQ(proxy.GetCGProxy("dir/a"), "");

    proxy.SetSoundProxy("voice/s", "t");
    ASSERT_NE(proxy.GetSound("voice\\s"), nullptr);
    EXPECT_EQ(proxy.GetSound("voice\\s")->GetFileName(), "t");
    EXPECT_EQ(proxy.GetSound("voice\\s")->GetSoundNumber(), partsengine::kFlatSoundNumber);
    EXPECT_EQ(proxy.GetSoundProxy("voice\\s"), "t");
    proxy.RemoveSoundProxy("voice\\s");
    EXPECT_EQ(proxy.GetSound("voice/s"), nullptr);
}

TEST_F(FlatProxyData, SaveRecordAndItsLoadAcrossVersions)
{
    CFlatProxyData proxy;
    FillSample(proxy);
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(proxy.Save(maker));
    // Keys normalised and in byte order; the speed as a little-endian float.
    Bytes golden;
    // Each list is a count followed by key and replacement as zero-terminated strings, CG pairs
    // before sound pairs, and the speed closes the record. 1.5 is 0x3FC00000, hence the last bytes
    // 00 00 C0 3F.
    AppendInt(golden, 2);
    AppendCString(golden, "a");
    AppendCString(golden, "path\\r2");
    AppendCString(golden, "dir\\b");
    AppendCString(golden, "r1");
    AppendInt(golden, 1);
    AppendCString(golden, "voice\\s");
    AppendCString(golden, "t");
    golden.insert(golden.end(), {0x00, 0x00, 0xC0, 0x3F});
    EXPECT_EQ(maker.GetImage(), golden);

    CFlatProxyData loaded;
    loaded.SetCGProxy("old", "r1");
    fileimage::CFileImageAnalyser reader(golden.data(), golden.data() + golden.size());
    ASSERT_TRUE(loaded.Load(3, reader));
    EXPECT_FALSE(loaded.HasCGProxy("old"));
    EXPECT_EQ(loaded.GetCGProxy("dir/b"), "r1");
    EXPECT_NE(loaded.GetCGTexture("dir/b"), nullptr);
    EXPECT_EQ(loaded.GetCGProxy("a"), "path\\r2");
    EXPECT_EQ(loaded.GetSoundProxy("voice/s"), "t");
    EXPECT_EQ(loaded.playSpeed, 1.5f);

    // Before version 3 a replacement sound is a number.
    Bytes old;
    // A count of -1 reads as an empty list, and the sound list follows right after it. The number
    // 12 becomes the name "00012", filled up with zeros to five digits.
    AppendInt(old, -1);
    AppendInt(old, 1);
    AppendCString(old, "s");
    AppendInt(old, 12);
    old.insert(old.end(), {0x00, 0x00, 0x80, 0x3F});
    fileimage::CFileImageAnalyser oldReader(old.data(), old.data() + old.size());
    ASSERT_TRUE(loaded.Load(2, oldReader));
    EXPECT_FALSE(loaded.HasCGProxy("a"));
    EXPECT_EQ(loaded.GetSoundProxy("s"), "00012");
    EXPECT_EQ(loaded.playSpeed, 1.0f);

    // Short records fail at every cut, keeping the pairs read so far.
    for (std::size_t length = 0; length < golden.size(); ++length) {
        SCOPED_TRACE(length);
        CFlatProxyData cut;
        fileimage::CFileImageAnalyser cutReader(golden.data(), golden.data() + length);
        EXPECT_FALSE(cut.Load(3, cutReader));
        // The count takes 4 bytes, "a" 2 and "path\\r2" 8, each with its zero, so from 14 bytes on
        // the first pair is complete and must survive the failure.
        if (length >= 4 + 2 + 8) {
            EXPECT_EQ(cut.GetCGProxy("a"), "path\\r2");
        }
    }
}

TEST_F(FlatProxyData, EXTextLinesAndReadingThemBack)
{
    CFlatProxyData proxy;
    FillSample(proxy);
    std::string text;
    // The prefix stands before each line, and pairs get one more "*\t" to lie under their list.
    // Backslashes inside the quoted names are doubled.
    proxy.WriteEX("*\t", text);
    EXPECT_EQ(platform::Cp932ToUtf8(text),
              "*\tＣＧ名ペアリスト\r\n"
              "*\t*\tペア0 = [\"a\", \"path\\\\r2\"]\r\n"
              "*\t*\tペア1 = [\"dir\\\\b\", \"r1\"]\r\n"
              "*\tサウンド名ペアリスト\r\n"
              "*\t*\tペア0 = [\"voice\\\\s\", \"t\"]\r\n"
              "*\tFPS = 1.500000\r\n");

    CFlatProxyData read;
    read.SetSoundProxy("old", "x");
    // The text is turned back to UTF-8 because Node converts to CP932 itself; its "*\t" prefix
    // already fits below the root line.
    read.ReadEX(Node(platform::Cp932ToUtf8(text)));
    EXPECT_EQ(read.GetCGProxy("a"), "path\\r2");
    EXPECT_EQ(read.GetCGProxy("dir/b"), "r1");
    EXPECT_NE(read.GetCGTexture("dir/b"), nullptr);
    EXPECT_EQ(read.GetSoundProxy("voice/s"), "t");
    EXPECT_EQ(read.GetSoundProxy("old"), "");
    EXPECT_EQ(read.playSpeed, 1.5f);

    // Without "FPS" the Flat stands still; without lists there are no pairs.
    read.ReadEX(Node("*\tother = 1\n"));
    // The table still held 1.5 and the pairs from the first reading, so these checks tell a reset
    // from values left alone.
    EXPECT_EQ(read.playSpeed, 0.0f);
    EXPECT_FALSE(read.HasCGProxy("a"));
}

} // namespace
