#pragma once

#include "foundation/common/Interface.h"
#include "foundation/common/RefCounter.h"

#include <cstdint>

// The fields of a WAVE "fmt " chunk, in their order in the file.
class IWaveFormat : public IInterface {
public:
    virtual int GetFormatTag() = 0;
    virtual int GetChannels() = 0;
    virtual int GetSamplesPerSec() = 0;
    virtual int GetAvgBytesPerSec() = 0;
    virtual int GetBlockAlign() = 0;
    virtual int GetBitsPerSample() = 0;
    virtual void SetFormatTag(int value) = 0;
    virtual void SetChannels(int value) = 0;
    virtual void SetSamplesPerSec(int value) = 0;
    virtual void SetAvgBytesPerSec(int value) = 0;
    virtual void SetBlockAlign(int value) = 0;
    virtual void SetBitsPerSample(int value) = 0;

protected:
    ~IWaveFormat() = default;
};

namespace zure {

// A format record, all fields 0 until set.
class CWaveFormat : public common::SuicideRefCounter<IWaveFormat> {
public:
    int GetFormatTag() override { return m_formatTag; }
    int GetChannels() override { return m_channels; }
    int GetSamplesPerSec() override { return m_samplesPerSec; }
    int GetAvgBytesPerSec() override { return m_avgBytesPerSec; }
    int GetBlockAlign() override { return m_blockAlign; }
    int GetBitsPerSample() override { return m_bitsPerSample; }
    void SetFormatTag(int value) override { m_formatTag = value; }
    void SetChannels(int value) override { m_channels = value; }
    void SetSamplesPerSec(int value) override { m_samplesPerSec = value; }
    void SetAvgBytesPerSec(int value) override { m_avgBytesPerSec = value; }
    void SetBlockAlign(int value) override { m_blockAlign = value; }
    void SetBitsPerSample(int value) override { m_bitsPerSample = value; }

    // Copies all six fields into another record.
    void CopyTo(IWaveFormat& format);
    void Clear() { m_formatTag = m_channels = m_samplesPerSec = m_avgBytesPerSec = m_blockAlign = m_bitsPerSample = 0; }

private:
    int m_formatTag = 0;
    int m_channels = 0;
    int m_samplesPerSec = 0;
    int m_avgBytesPerSec = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
};

} // namespace zure

// Conversions between PCM bytes and milliseconds. A rate of 0 counts as
// 44100; the arithmetic is unsigned 64-bit, as the positions are unsigned.
int GetBytesPerFrame(IWaveFormat& format);
std::uint32_t MsToBytes(IWaveFormat& format, int ms);
// A partial frame counts as a whole one.
int BytesToMs(IWaveFormat& format, std::uint32_t bytes);
// By the average byte rate; BytesToMs when that is 0.
int BytesToMsByAvg(IWaveFormat& format, std::uint32_t bytes);
