/*
 * Passes PCM data through a chain of filter stages while it is being read. Read fetches source
 * bytes into the caller's buffer; ReadMono or ReadStereo turns them into floats, runs the chain
 * and writes saturated samples back over the same buffer. When the source gives no more bytes the
 * stages are still called with an empty block, so they can play their tails; a block that stays
 * empty is the end. For a mono source widened to stereo, sizes and positions are doubled on the
 * outside and halved towards the source.
 */
#include "sound/filter/SoundDataFiltered.h"

#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "sound/SoundEngineTexts.h"
#include "sound/filter/FilterFactory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zure {

namespace {

float SampleAt(const std::uint8_t* bytes, int index, int sampleBytes)
{
    if (sampleBytes == 1)
        return static_cast<float>(static_cast<int>(bytes[index]) - 128); // unsigned PCM
    // Copied bytewise, since the address need not be aligned for 16-bit access.
    std::int16_t value;
    std::memcpy(&value, bytes + 2 * index, 2);
    return static_cast<float>(value);
}

void StoreSample(std::uint8_t* bytes, int index, int sampleBytes, float value)
{
    if (sampleBytes == 1) {
        bytes[index] = static_cast<std::uint8_t>(SaturateSample(value, -128, 127) + 128);
        return;
    }
    const auto sample = static_cast<std::int16_t>(SaturateSample(value, -32768, 32767));
    std::memcpy(bytes + 2 * index, &sample, 2);
}

} // namespace

CSoundDataFiltered::CSoundDataFiltered(ISoundData* data, IWaveFormat* format, IEXTreeReader* chainNode)
    : m_data(data), m_format(format)
{
    if (m_data)
        m_data->AddRef();
    if (m_format)
        m_format->AddRef();
    m_chain = BuildFilterChain(chainNode, m_format);
    if (m_format && m_format->GetChannels() == 1 &&
        std::any_of(m_chain.begin(), m_chain.end(), [](IFilterProcess* stage) { return stage->NeedsStereo(); })) {
        // Changing the shared format makes Read take the stereo path and shows the new layout to
        // other holders; 16-bit mono goes from 2 to 4 bytes a frame. The stages were built from
        // the sample rate and bit depth, which stay the same.
        m_widen = true;
        m_format->SetChannels(2);
        m_format->SetBlockAlign(m_format->GetBlockAlign() * 2);
        m_format->SetAvgBytesPerSec(m_format->GetAvgBytesPerSec() * 2);
    }
}

CSoundDataFiltered::~CSoundDataFiltered()
{
    Close();
}

bool CSoundDataFiltered::Close()
{
    // The pointers are nulled and the chain emptied, so the destructor may run this again after an
    // explicit Close; Read fails from then on.
    if (m_data)
        m_data->Release();
    m_data = nullptr;
    if (m_format)
        m_format->Release();
    m_format = nullptr;
    ReleaseChain(m_chain);
    return true;
}

bool CSoundDataFiltered::Read(void* destination, int bytes, int* read)
{
    if (read)
        *read = 0;
    if (!m_data || !m_format || !destination || bytes <= 0)
        return false;
    const int channels = m_format->GetChannels();
    const int bits = m_format->GetBitsPerSample();
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    int got = 0;
    // A widened frame takes twice the bytes of a source frame: a request for 4000 bytes reads
    // 2000, which fill 4000 again. The result is not tested, because got = 0 must still reach the
    // stages.
    m_data->Read(out, m_widen ? bytes / 2 : bytes, &got);
    got = std::clamp(got, 0, m_widen ? bytes / 2 : bytes);
    return channels == 1 ? ReadMono(out, bytes, got, read) : ReadStereo(out, bytes, got, read);
}

bool CSoundDataFiltered::ReadMono(std::uint8_t* out, int bytes, int got, int* read)
{
    const int sampleBytes = m_format->GetBitsPerSample() / 8;
    const int frames = bytes / GetBytesPerFrame(*m_format);
    m_left.resize(static_cast<std::size_t>(got / sampleBytes));
    for (std::size_t i = 0; i < m_left.size(); ++i)
        m_left[i] = SampleAt(out, static_cast<int>(i), sampleBytes);
    for (IFilterProcess* stage : m_chain)
        stage->ProcessMono(m_left, frames);
    // No input and no tail left: false tells the caller that the data has ended.
    if (m_left.empty())
        return false;
    const int count = std::min(static_cast<int>(m_left.size()), bytes / sampleBytes);
    for (int i = 0; i < count; ++i)
        StoreSample(out, i, sampleBytes, m_left[static_cast<std::size_t>(i)]);
    if (read)
        *read = count * sampleBytes;
    return true;
}

bool CSoundDataFiltered::ReadStereo(std::uint8_t* out, int bytes, int got, int* read)
{
    const int sampleBytes = m_format->GetBitsPerSample() / 8;
    const int frames = bytes / GetBytesPerFrame(*m_format);
    const int n = m_widen ? got / sampleBytes : got / (2 * sampleBytes);
    m_left.resize(static_cast<std::size_t>(n));
    m_right.resize(static_cast<std::size_t>(n));
    // Both channels are taken out to floats before anything is stored, as the output overwrites
    // the source bytes. A widened frame puts the same sample in both.
    for (int i = 0; i < n; ++i) {
        m_left[static_cast<std::size_t>(i)] = SampleAt(out, m_widen ? i : 2 * i, sampleBytes);
        m_right[static_cast<std::size_t>(i)] = SampleAt(out, m_widen ? i : 2 * i + 1, sampleBytes);
    }
    RunChainStereo(m_chain, m_left, m_right, frames);
    if (m_left.empty())
        return false;
    // The stages may leave the channels at different lengths, so the shorter one counts.
    const int count = std::min({static_cast<int>(m_right.size()), static_cast<int>(m_left.size()),
                                bytes / (2 * sampleBytes)});
    for (int i = 0; i < count; ++i) {
        StoreSample(out, 2 * i, sampleBytes, m_left[static_cast<std::size_t>(i)]);
        StoreSample(out, 2 * i + 1, sampleBytes, m_right[static_cast<std::size_t>(i)]);
    }
    if (read)
        *read = count * 2 * sampleBytes;
    return true;
}

bool CSoundDataFiltered::Seek(int position)
{
    return m_data && m_data->Seek(m_widen ? position / 2 : position);
}

bool CSoundDataFiltered::GetWaveFormat(IWaveFormat* target)
{
    if (!m_format || !target)
        return false;
    target->SetFormatTag(m_format->GetFormatTag());
    target->SetChannels(m_format->GetChannels());
    target->SetSamplesPerSec(m_format->GetSamplesPerSec());
    target->SetAvgBytesPerSec(m_format->GetAvgBytesPerSec());
    target->SetBlockAlign(m_format->GetBlockAlign());
    target->SetBitsPerSample(m_format->GetBitsPerSample());
    return true;
}

int CSoundDataFiltered::GetPosition()
{
    if (!m_data)
        return -1;
    const long long position = m_data->GetPosition();
    // Doubled in 64 bits and then capped, since twice an int may not fit one.
    return static_cast<int>(std::min<long long>(m_widen ? position * 2 : position, INT_MAX));
}

long long CSoundDataFiltered::GetFullSize()
{
    if (!m_data || !m_format)
        return -1;
    unsigned tail = 0;
    for (IFilterProcess* stage : m_chain)
        tail = std::max(tail, stage->GetTailLength());
    const long long inner = std::max(m_data->GetSize(), 0);
    // GetBytesPerFrame is given the widened format, so the tail needs no doubling: 1000 source
    // bytes and a tail of 100 frames of 16-bit stereo give 400 + 2000 = 2400.
    return static_cast<long long>(tail) * GetBytesPerFrame(*m_format) + (m_widen ? inner * 2 : inner);
}

int CSoundDataFiltered::GetSize()
{
    const long long size = GetFullSize();
    return size < 0 ? 0 : static_cast<int>(std::min<long long>(size, INT_MAX));
}

ISoundData* CreateFilteredSoundData(ISoundData* data, IWaveFormat* format, const std::string& filterName)
{
    if (!data)
        return nullptr;
    IEXTreeReader* node = nullptr;
    auto* list = host::QueryMainSystem<IEXReaderList>(IID_IEXReaderList); // a reference is added
    if (list)
        node = list->GetTree((std::string(texts::kFilterRoot) + filterName).c_str());
    // Built before the list is released, as node comes from the list. A null node gives an empty
    // chain.
    auto* filtered = new CSoundDataFiltered(data, format, node);
    if (list)
        list->Release();
    // The wrapper holds its own reference by now, so the caller's can go; releasing the wrapper
    // below gives that one back too.
    data->Release();
    if (filtered->GetFullSize() > INT_MAX) {
        filtered->Release();
        return nullptr;
    }
    return filtered;
}

} // namespace zure
