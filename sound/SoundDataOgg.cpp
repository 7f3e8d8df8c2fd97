/*
 * Turns an Ogg Vorbis image held in memory into 16-bit PCM on demand. Opening copies the bytes,
 * hands them to vorbisfile through four callbacks over a start, end and cursor, and derives the
 * PCM format and total size. A read decodes until enough bytes wait in a buffer, then takes them
 * from its front; a seek moves the decoder and throws the waiting bytes away. The decoder points
 * into the image and the reader, so it has to be cleared before the image changes.
 */
#include "sound/SoundDataOgg.h"

#include "foundation/filesystem/File.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace zure {

namespace {

constexpr int kDecodeChunk = 4096;

// Works like fread: copies at most what is left and returns the number of whole items. With an
// item size of 1, 4096 items asked and 100 bytes left it returns 100, and 0 on the next call,
// which vorbisfile takes as the end.
std::size_t OggReadCallback(void* destination, std::size_t itemSize, std::size_t itemCount, void* data)
{
    if (itemSize == 0)
        return 0;
    auto& reader = *static_cast<CSoundDataOgg::SMemoryReader*>(data);
    const auto left = static_cast<std::size_t>(reader.end - reader.cursor);
    const std::size_t count = std::min(itemSize * itemCount, left);
    std::memcpy(destination, reader.cursor, count);
    reader.cursor += count;
    return count / itemSize;
}

int OggSeekCallback(void* data, ogg_int64_t offset, int origin)
{
    auto& reader = *static_cast<CSoundDataOgg::SMemoryReader*>(data);
    // Positions are 32-bit: images are never larger.
    const auto delta = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
    const std::uint8_t* base;
    switch (origin) {
    case SEEK_SET:
        base = reader.start;
        break;
    case SEEK_CUR:
        base = reader.cursor;
        break;
    case SEEK_END:
        base = reader.end;
        break;
    default:
        return -1;
    }
    // Clamped without forming a pointer outside the image.
    const std::ptrdiff_t from = base - reader.start;
    // In a 1000-byte image, SEEK_END with -100 gives 1000 - 100 = 900; with +50 it is held at
    // 1000, where the next read returns 0.
    const std::ptrdiff_t to = std::clamp<std::ptrdiff_t>(from + delta, 0, reader.end - reader.start);
    reader.cursor = reader.start + to;
    return 0;
}

int OggCloseCallback(void*)
{
    // The image belongs to the object, so there is nothing to close.
    return 0;
}

long OggTellCallback(void* data)
{
    const auto& reader = *static_cast<CSoundDataOgg::SMemoryReader*>(data);
    return static_cast<long>(reader.cursor - reader.start);
}

} // namespace

// Constructor and destructor are defined here because the header only declares OggVorbis_File, and
// the unique_ptr needs the full type to delete it.
CSoundDataOgg::CSoundDataOgg() = default;

CSoundDataOgg::~CSoundDataOgg()
{
    Close();
}

bool CSoundDataOgg::Open(const char* path, int offset, int size)
{
    Close();
    filesystem::CFile file;
    if (!path || !file.OpenRead(path))
        return false;
    const std::uint32_t fileSize = file.GetSize();
    // An offset at the very end is refused too, so "the rest of the file" is at least one byte.
    if (offset < 0 || static_cast<std::uint32_t>(offset) >= fileSize)
        return false;
    // -1 is the rest of the file after the offset.
    const std::uint32_t count = size == -1 ? fileSize - static_cast<std::uint32_t>(offset) : static_cast<std::uint32_t>(size);
    // A size below -1 has become a huge unsigned count by now, so it must be turned away before
    // the vector is allocated.
    if (count == 0 || size < -1)
        return false;
    std::vector<std::uint8_t> image(count);
    if (!file.Seek(static_cast<std::uint32_t>(offset)) || !file.Read(image.data(), count))
        return false;
    // The image has to be in place before Parse, which points the reader into it.
    m_image = std::move(image);
    if (!Parse()) {
        Close();
        return false;
    }
    m_readPosition = 0;
    m_decodedBytes = 0;
    return true;
}

bool CSoundDataOgg::OpenMemory(const void* image, int size)
{
    Close();
    if (!image || size <= 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    m_image.assign(bytes, bytes + size);
    if (!Parse()) {
        Close();
        return false;
    }
    m_readPosition = 0;
    m_decodedBytes = 0;
    return true;
}

bool CSoundDataOgg::Parse()
{
    ClearDecoder();
    m_decoder = std::make_unique<OggVorbis_File>();
    // These pointers stay valid only while m_image is left unchanged, and vorbisfile keeps the
    // address of m_reader for its later callbacks.
    m_reader.start = m_image.data();
    m_reader.end = m_image.data() + m_image.size();
    m_reader.cursor = m_reader.start;
    const ov_callbacks callbacks{OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};
    if (ov_open_callbacks(&m_reader, m_decoder.get(), nullptr, 0, callbacks) != 0) {
        // A failed open leaves nothing to clear.
        m_decoder.reset();
        return false;
    }
    const ogg_int64_t samples = ov_pcm_total(m_decoder.get(), -1);
    const vorbis_info* info = ov_info(m_decoder.get(), -1);
    // The byte size must fit the 32-bit positions of the interface.
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX / 4 || samples <= 0 ||
        samples > INT_MAX / (2 * info->channels)) {
        ClearDecoder();
        return false;
    }
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    // Tag 1 is plain PCM. Stereo at 44100 Hz gives a block of 2 * 2 = 4 bytes and 4 * 44100 =
    // 176400 bytes per second; one second of it has 44100 samples per channel and 176400 bytes in
    // total.
    m_format.SetFormatTag(1);
    m_format.SetChannels(channels);
    m_format.SetSamplesPerSec(rate);
    m_format.SetAvgBytesPerSec(channels * 2 * rate);
    m_format.SetBlockAlign(channels * 2);
    m_format.SetBitsPerSample(16);
    m_totalSamples = static_cast<std::int32_t>(samples);
    m_totalBytes = m_totalSamples * channels * 2;
    m_open = true;
    return true;
}

bool CSoundDataOgg::Read(void* destination, int bytes, int* read)
{
    if (read)
        *read = 0;
    const std::int32_t remaining = m_totalBytes - m_readPosition;
    if (remaining <= 0 || bytes <= 0 || !destination)
        return false;
    const auto wanted = static_cast<std::uint32_t>(std::min(remaining, bytes));
    // The result is ignored on purpose: if the stream ends early, the bytes decoded so far are
    // still handed out, and the read fails only when there are none.
    Decode(wanted);
    const std::uint32_t copied = TakeDecoded(static_cast<std::uint8_t*>(destination), wanted);
    m_readPosition += static_cast<std::int32_t>(copied);
    if (read)
        *read = static_cast<int>(copied);
    return copied > 0;
}

bool CSoundDataOgg::Decode(std::uint32_t bytes)
{
    if (!m_decoder)
        return false;
    while (m_decoded.size() - m_decodedFront < bytes) {
        // Handed-out bytes are dropped before the buffer grows.
        if (m_decodedFront > 0 && m_decodedFront * 2 >= m_decoded.size()) {
            // At least half the buffer is spent here, so no more bytes are moved than dropped:
            // with 8192 held and 4096 handed out, the last 4096 move to the front.
            m_decoded.erase(m_decoded.begin(), m_decoded.begin() + static_cast<std::ptrdiff_t>(m_decodedFront));
            m_decodedFront = 0;
        }
        const std::size_t used = m_decoded.size();
        // Room for a full chunk is added first and then cut to what arrived, as ov_read may return
        // less than asked. Its arguments 0, 2, 1 ask for little-endian, two-byte, signed samples.
        // It returns 0 at the end and a negative number on an error; both take the added room away
        // again.
        m_decoded.resize(used + kDecodeChunk);
        int section = 0;
        const long got = ov_read(m_decoder.get(), reinterpret_cast<char*>(m_decoded.data() + used), kDecodeChunk, 0, 2, 1,
                                 &section);
        if (got < 1) {
            m_decoded.resize(used);
            return false;
        }
        m_decoded.resize(used + static_cast<std::size_t>(got));
        m_decodedBytes += static_cast<std::int32_t>(got);
    }
    return true;
}

std::uint32_t CSoundDataOgg::TakeDecoded(std::uint8_t* destination, std::uint32_t bytes)
{
    const std::size_t count = std::min<std::size_t>(bytes, m_decoded.size() - m_decodedFront);
    std::memcpy(destination, m_decoded.data() + m_decodedFront, count);
    m_decodedFront += count;
    // Once all is handed out the buffer starts over at the front, which spares the next Decode an
    // erase.
    if (m_decodedFront == m_decoded.size()) {
        m_decoded.clear();
        m_decodedFront = 0;
    }
    return static_cast<std::uint32_t>(count);
}

bool CSoundDataOgg::Seek(int position)
{
    if (!m_open || !m_decoder)
        return false;
    const int frameBits = m_format.GetBitsPerSample() * m_format.GetChannels();
    // Turns a byte position into a sample frame: in 16-bit stereo, byte 1764 is 1764 * 8 / 32 =
    // frame 441.
    const std::uint32_t frame =
        static_cast<std::uint32_t>(position) * 8u / static_cast<std::uint32_t>(frameBits != 0 ? frameBits : 32);
    ov_pcm_seek(m_decoder.get(), static_cast<ogg_int64_t>(frame));
    // What was decoded ahead belongs to the old position and must not be handed out after the
    // seek.
    m_decoded.clear();
    m_decodedFront = 0;
    m_readPosition = position;
    return true;
}

bool CSoundDataOgg::GetWaveFormat(IWaveFormat* format)
{
    if (!format)
        return false;
    m_format.CopyTo(*format);
    return true;
}

void CSoundDataOgg::ClearDecoder()
{
    if (m_decoder) {
        // ov_clear frees what vorbisfile allocated inside the structure; resetting the pointer
        // frees just the structure itself.
        ov_clear(m_decoder.get());
        m_decoder.reset();
    }
}

bool CSoundDataOgg::Close()
{
    // The decoder goes first, while the image its reader points into still exists.
    ClearDecoder();
    m_image.clear();
    m_image.shrink_to_fit();
    m_open = false;
    m_decoded.clear();
    m_decodedFront = 0;
    m_format.Clear();
    m_totalSamples = 0;
    m_totalBytes = 0;
    m_readPosition = 0;
    m_decodedBytes = 0;
    return true;
}

} // namespace zure
