#pragma once

#include "foundation/common/RefCounter.h"
#include "sound/SoundData.h"
#include "sound/filter/ReverbProcess.h"

#include <string>

class IEXTreeReader;

namespace zure {

// Decoded data played through a chain of filter stages: PCM to floats,
// the stages, and back to PCM saturated to the sample range. A mono source
// is widened to stereo when a stage needs two channels (the format object
// shared with the buffer is changed to say so).
class CSoundDataFiltered : public common::SuicideRefCounter<ISoundData> {
public:
    // Adds a reference to data and format; the chain comes from the node
    // (none: the samples pass unchanged).
    CSoundDataFiltered(ISoundData* data, IWaveFormat* format, IEXTreeReader* chainNode);
    ~CSoundDataFiltered() override;

    bool Open(const char*, int, int) override { return false; }
    bool OpenMemory(const void*, int) override { return false; }
    bool Close() override;
    bool Read(void* destination, int bytes, int* read) override;
    bool Seek(int position) override;
    bool IsOpen() override { return m_data && m_data->IsOpen(); }
    bool GetWaveFormat(IWaveFormat* format) override;
    int GetPosition() override;
    int GetSize() override;

    // The size in 64 bits: the inner size (doubled when widened) and the
    // longest tail; -1 without data.
    long long GetFullSize();
    bool IsWidened() const { return m_widen; }

private:
    bool ReadMono(std::uint8_t* destination, int bytes, int got, int* read);
    bool ReadStereo(std::uint8_t* destination, int bytes, int got, int* read);

    ISoundData* m_data;
    IWaveFormat* m_format;
    CFilterChain m_chain;
    bool m_widen = false;
    std::vector<float> m_left, m_right;
};

// Wraps data in the filter set of that name from the main EX data ("Ｅ＿音声
//加工." and the name). Takes over the caller's reference to data and gives
// the data to load; null (the data released) when the filtered size does
// not fit.
ISoundData* CreateFilteredSoundData(ISoundData* data, IWaveFormat* format, const std::string& filterName);

} // namespace zure
