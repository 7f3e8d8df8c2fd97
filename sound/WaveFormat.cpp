/*
 * Copies format records and converts between byte counts and milliseconds. The conversions share
 * RateOf and GetBytesPerFrame, whose fallbacks keep zero fields from becoming zero divisors.
 */
#include "sound/WaveFormat.h"

namespace zure {

void CWaveFormat::CopyTo(IWaveFormat& format)
{
    format.SetFormatTag(m_formatTag);
    format.SetChannels(m_channels);
    format.SetSamplesPerSec(m_samplesPerSec);
    format.SetAvgBytesPerSec(m_avgBytesPerSec);
    format.SetBlockAlign(m_blockAlign);
    format.SetBitsPerSample(m_bitsPerSample);
}

} // namespace zure

namespace {

std::uint64_t RateOf(IWaveFormat& format)
{
    const int rate = format.GetSamplesPerSec();
    return rate != 0 ? static_cast<std::uint32_t>(rate) : 44100u;
}

} // namespace

int GetBytesPerFrame(IWaveFormat& format)
{
    if (const int block = format.GetBlockAlign(); block != 0)
        return block;
    // Used when no block size is set. Mono at 4 bits gives 4 * 1 / 8 = 0 and so ends at the
    // fallback of 4.
    if (const int bits = format.GetBitsPerSample() * format.GetChannels() / 8; bits != 0)
        return bits;
    return 4;
}

std::uint32_t MsToBytes(IWaveFormat& format, int ms)
{
    // Rounded down to whole frames before the multiplication, so the offset never splits a frame:
    // 15 ms at 44100 is 661 frames, or 2644 bytes at 4 each.
    const std::uint64_t frames = static_cast<std::uint64_t>(static_cast<std::uint32_t>(ms)) * RateOf(format) / 1000;
    return static_cast<std::uint32_t>(frames * static_cast<std::uint32_t>(GetBytesPerFrame(format)));
}

int BytesToMs(IWaveFormat& format, std::uint32_t bytes)
{
    const auto perFrame = static_cast<std::uint32_t>(GetBytesPerFrame(format));
    // At 4 bytes a frame, 1765 bytes count as 442 frames, which is 10 ms at 44100.
    const std::uint64_t frames = bytes / perFrame + (bytes % perFrame != 0 ? 1 : 0);
    return static_cast<int>(frames * 1000 / RateOf(format));
}

int BytesToMsByAvg(IWaveFormat& format, std::uint32_t bytes)
{
    const int average = format.GetAvgBytesPerSec();
    if (average == 0)
        return BytesToMs(format, bytes);
    return static_cast<int>(static_cast<std::uint64_t>(bytes) * 1000 / static_cast<std::uint32_t>(average));
}
