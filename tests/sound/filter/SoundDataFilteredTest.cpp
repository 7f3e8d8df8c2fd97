/*
 * Runs small PCM samples through filter sets written as text and checks the samples, sizes and
 * format that come out. A test first calls SetEX, which parses the text and registers the list
 * with the fake main system, and then Open, which builds a WAV image and wraps it in the named
 * set. ReadAll then pulls the result back as integers. Open overwrites the data and format
 * pointers, so a test that opens again must release the previous pair first.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "platform/TextCodec.h"
#include "sound/SoundFileType.h"
#include "sound/filter/SoundDataFiltered.h"
#include "tests/support/FakeMainSystem.h"
#include "tools/audio/AudioWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Filter sets of the main EX data, each named by its node below "Ｅ＿音声加工".
class FilteredData : public testing::Test {
protected:
    void SetEX(const std::string& utf8)
    {
        // The root node line is put in front here, so the tests write just the sets below it. The
        // conversion to CP932 covers the whole text, Japanese keys and kind names included.
        const std::string text = platform::Utf8ToCp932("Ｅ＿音声加工\n" + utf8);
        m_list = CreateEXReaderList();
        IEXReader* reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<int>(text.size()));
        ASSERT_NE(reader, nullptr) << utf8;
        m_list->AddBack(reader);
        m_system.provided.push_back({IID_IEXReaderList, m_list});
    }

    // Releases whatever the last Open left behind. The null checks cover a test that ended before
    // SetEX or Open had filled the members.
    ~FilteredData() override
    {
        if (m_format)
            m_format->Release();
        if (m_data)
            m_data->Release();
        if (m_list)
            m_list->Release();
    }

    // 16-bit (or 8-bit) PCM of the samples, opened and wrapped in the set.
    void Open(const std::vector<int>& samples, int channels, const std::string& set, int rate = 44100, int bits = 16)
    {
        audio::SPcm pcm;
        pcm.channels = channels;
        pcm.rate = rate;
        pcm.bits = bits;
        // Samples are stored low byte first, as WAV expects: -20000 is 0xB1E0 and becomes E0 B1.
        // With 8 bits just the low byte is kept, so callers pass raw unsigned values from 0x00 to
        // 0xFF.
        for (int sample : samples) {
            pcm.bytes.push_back(static_cast<std::uint8_t>(sample));
            if (bits == 16)
                pcm.bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
        m_image = audio::MakeWav(pcm);
        m_format = new zure::CWaveFormat;
        ISoundData* inner = zure::CreateSoundData(m_image.data(), static_cast<int>(m_image.size()), m_format);
        ASSERT_NE(inner, nullptr);
        // Taken before wrapping, so that a test can tell whether the filter set changed the size.
        m_innerSize = inner->GetSize();
        if (m_list)
            m_list->AddRef(); // the wrapper releases what the main system hands out
        m_data = zure::CreateFilteredSoundData(inner, m_format, set);
        ASSERT_NE(m_data, nullptr);
    }

    // Makes a single Read call and decodes only the bytes reported as read. The sample width comes
    // from the format after wrapping, and channels stay interleaved in the result.
    std::vector<int> ReadAll(int bytes = 1 << 16)
    {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
        int read = 0;
        m_data->Read(out.data(), bytes, &read);
        std::vector<int> samples;
        const int width = m_format->GetBitsPerSample() / 8;
        // The bound i + width <= read drops a trailing half sample instead of decoding bytes that
        // were not read.
        for (int i = 0; i + width <= read; i += width) {
            if (width == 1) {
                samples.push_back(out[static_cast<std::size_t>(i)]);
            } else {
                std::int16_t value;
                std::memcpy(&value, out.data() + i, 2);
                samples.push_back(value);
            }
        }
        return samples;
    }

    testsupport::CFakeMainSystem m_system;
    IEXReaderList* m_list = nullptr;
    std::vector<std::uint8_t> m_image;
    zure::CWaveFormat* m_format = nullptr;
    ISoundData* m_data = nullptr;
    int m_innerSize = 0;
};

TEST_F(FilteredData, UnknownKindsAndMissingSetsPassSamplesUnchanged)
{
    // Stage a has a kind that is not known and stage b has no kind at all, while the set "missing"
    // does not appear in the text. None of these may alter a sample or the size.
    SetEX("* odd\n** a\n*** 種類 = \"なにか\"\n** b\n*** ratio = 2.0\n");
    const std::vector<int> samples{0, 1, -1, 32767, -32768, 12345, -12345, 7};
    for (const char* set : {"odd", "missing"}) {
        Open(samples, 2, set);
        EXPECT_EQ(ReadAll(), samples) << set;
        EXPECT_EQ(m_data->GetSize(), m_innerSize) << set;
        m_data->Release();
        // Cleared because the destructor would otherwise release the same object again after the
        // last round.
        m_data = nullptr;
        m_format->Release();
        m_format = nullptr;
    }
}

TEST_F(FilteredData, GainSaturatesAndEightBitsStayUnsigned)
{
    SetEX("* loud\n** g\n*** 種類 = \"ゲイン\"\n*** ratio = 2.0\n"
          "* clipped\n** g\n*** 種類 = \"ゲイン\"\n*** ratio = 2.0\n** c\n*** 種類 = \"クリップ\"\n*** ratio = 0.5\n"
          "* same\n** g\n*** 種類 = \"ゲイン\"\n*** ratio = 1.0\n");
    Open({20000, -20000, 100}, 1, "loud");
    // Doubling 20000 gives 40000, which is held at 32767 instead of wrapping to a negative value;
    // -40000 is held at -32768. 100 has room and becomes 200.
    EXPECT_EQ(ReadAll(), (std::vector<int>{32767, -32768, 200}));
    m_data->Release();
    m_format->Release();
    Open({20000, -20000, 100}, 1, "clipped");
    // The gain runs before the clip. The clip limit is half of 32767, or 16383.5, seen as 16383 on
    // both sides; the 200 from the gain lies below it and passes.
    EXPECT_EQ(ReadAll(), (std::vector<int>{16383, -16383, 200}));
    m_data->Release();
    m_format->Release();
    Open({0x00, 0x80, 0xFF, 0x7F}, 1, "same", 22050, 8);
    EXPECT_EQ(ReadAll(), (std::vector<int>{0x00, 0x80, 0xFF, 0x7F}));
    m_data->Release();
    m_format->Release();
    Open({0x00, 0x90, 0xFF}, 1, "loud", 22050, 8);
    // Eight-bit gain works around the midpoint 0x80: 0x90 is 16 above it, doubled to 32, giving
    // 0xA0. The two extremes are already at the limits and stay there.
    EXPECT_EQ(ReadAll(), (std::vector<int>{0x00, 0xA0, 0xFF}));
}

TEST_F(FilteredData, AReverbWidensMonoToStereo)
{
    SetEX("* hall\n** r\n*** 種類 = \"リバーブ\"\n*** preDelay = 10\n*** reverbSignalRatio = 0.5\n"
          "*** reverb\n**** c\n***** 種類 = \"コムフィルタ\"\n***** delayTime = 10\n***** feedbackRatio = 0.5\n");
    std::vector<int> samples(2000, 1000);
    Open(samples, 1, "hall", 22050);
    // This is the format object that was handed to the wrapper, so the widening is written back
    // into it. Whoever holds it sees the output layout, not the layout of the WAV.
    EXPECT_EQ(m_format->GetChannels(), 2);
    EXPECT_EQ(m_format->GetBlockAlign(), 4);
    EXPECT_EQ(m_format->GetAvgBytesPerSec(), 22050 * 4);
    // Tail: the comb's 7 periods of 220 frames plus the pre-delay of 220.
    EXPECT_EQ(m_data->GetSize(), 4000 * 2 + (7 * 220 + 220) * 4);
    // 4000 output bytes are 1000 stereo frames, made from 1000 mono samples.
    std::vector<std::uint8_t> out(4000);
    int read = 0;
    ASSERT_TRUE(m_data->Read(out.data(), 4000, &read));
    EXPECT_EQ(read, 4000);
    EXPECT_EQ(m_data->GetPosition(), 4000) << "2000 bytes of the inner data, doubled";
    // One stereo frame. Its input sample of 1000 is scaled by 0.5, and both channels carry the
    // same value.
    std::int16_t first[2];
    std::memcpy(first, out.data(), 4);
    EXPECT_EQ(first[0], 500) << "dry half before the pre-delay";
    EXPECT_EQ(first[0], first[1]);
}

TEST_F(FilteredData, AGainStaysMonoAndTailsGrowTheSize)
{
    SetEX("* gain\n** g\n*** 種類 = \"ゲイン\"\n*** ratio = 0.5\n"
          "* echo\n** c\n*** 種類 = \"コムフィルタ\"\n*** delayTime = 100\n*** feedbackRatio = 0.5\n"
          "* broken\n** a\n*** 種類 = \"オールパスフィルタ\"\n*** delayTime = 0\n*** a = 0.5\n"
          "** g\n*** 種類 = \"ゲイン\"\n*** ratio = 0.5\n");
    Open(std::vector<int>(100, 1000), 1, "gain");
    EXPECT_EQ(m_format->GetChannels(), 1);
    EXPECT_EQ(ReadAll()[0], 500);
    m_data->Release();
    m_format->Release();
    Open(std::vector<int>(100, 1000), 1, "echo");
    // 100 ms at 44100 Hz is 4410 frames. Seven such periods of 2-byte mono samples add 61740 bytes
    // to the 200 of the data.
    EXPECT_EQ(m_data->GetSize(), 200 + 4410 * 7 * 2);
    m_data->Release();
    m_format->Release();
    // An all-pass without delay is skipped; the next stage still applies.
    Open(std::vector<int>(4, 1000), 1, "broken");
    EXPECT_EQ(ReadAll(), (std::vector<int>{500, 500, 500, 500}));
    // Four samples of two bytes: the skipped stage adds no tail either.
    EXPECT_EQ(m_data->GetSize(), 8);
}

} // namespace
