/*
 * Builds WAV and Ogg Vorbis files in memory from interleaved PCM. A tone generator or the WAV
 * reader fills an SPcm; the WAV writer copies its bytes unchanged between chunk headers, while the
 * Vorbis encoder turns each sample into a float and collects the finished pages. Multi-byte fields
 * go through small helpers that append to the output vector. No state outlives a call.
 */
#include "tools/audio/AudioWriter.h"

#include "sound/SoundDataWav.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace audio {

namespace {

// Writes the low byte first on any host and drops the bits above 16, so callers may pass wider
// values.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Copies exactly four characters, without the terminator. The write position is kept as an offset
// because resize may move the buffer.
void PutId(std::vector<std::uint8_t>& out, const char* id)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, id, 4);
}

// The index counts samples across channels, not frames or bytes, and must be in range. 8-bit
// values are centred and scaled: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. 16-bit
// values are copied by memcpy, which needs no alignment but takes them in the host's byte order.
std::int16_t SampleAt(const SPcm& pcm, std::size_t index)
{
    if (pcm.bits == 8)
        return static_cast<std::int16_t>((pcm.bytes[index] - 128) * 256);
    std::int16_t value;
    std::memcpy(&value, pcm.bytes.data() + index * 2, sizeof value);
    return value;
}

// The page only points into the stream's own storage, which later calls on the stream may reuse,
// so header and body are copied at once.
void AppendPage(const ogg_page& page, std::vector<std::uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

// A trailing partial frame is not counted: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2. A
// block size of zero gives 0 instead of a division by zero.
std::uint32_t SPcm::GetFrames() const
{
    const int block = GetBlockAlign();
    return block > 0 ? static_cast<std::uint32_t>(bytes.size() / static_cast<std::size_t>(block)) : 0;
}

std::vector<std::uint8_t> MakeWav(const SPcm& pcm, const SLoop* loop)
{
    std::vector<std::uint8_t> out;
    const auto block = static_cast<std::uint32_t>(pcm.GetBlockAlign());
    PutId(out, "RIFF");
    Put32(out, 0); // patched below
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(pcm.channels));
    Put32(out, static_cast<std::uint32_t>(pcm.rate));
    // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
    Put32(out, static_cast<std::uint32_t>(pcm.rate) * block);
    Put16(out, block);
    Put16(out, static_cast<std::uint32_t>(pcm.bits));
    if (loop) {
        PutId(out, "smpl");
        // Nine 32-bit fields make the fixed 36 bytes, and the single loop adds six more, 24 bytes.
        // Adding a field means changing this sum.
        Put32(out, 36 + 24);
        Put32(out, 0);                                            // manufacturer
        Put32(out, 0);                                            // product
        // The integer division cuts the fraction, so 44100 Hz gives 22675. The rate must not be
        // zero when a loop is given.
        Put32(out, static_cast<std::uint32_t>(1000000000 / pcm.rate)); // sample period, ns
        Put32(out, 60);                                           // MIDI unity note
        Put32(out, 0);                                            // pitch fraction
        Put32(out, 0);                                            // SMPTE format
        Put32(out, 0);                                            // SMPTE offset
        Put32(out, 1);                                            // loops
        Put32(out, 0);                                            // sampler data
        Put32(out, 0);                                            // cue point
        Put32(out, 0);                                            // forward loop
        Put32(out, loop->start);
        Put32(out, loop->end);
        Put32(out, 0); // fraction
        Put32(out, 0); // endless
    }
    PutId(out, "data");
    Put32(out, static_cast<std::uint32_t>(pcm.bytes.size()));
    out.insert(out.end(), pcm.bytes.begin(), pcm.bytes.end());
    // The size leaves out the "RIFF" tag and the size field itself. Without a loop, 100 sample
    // bytes make a file of 144 bytes and a value of 136 here.
    const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return out;
}

bool ReadWav(const std::vector<std::uint8_t>& image, SPcm& pcm, std::string& error)
{
    // Reference-counted, so it is let go by the Release at the end, which both the failing and the
    // successful paths reach.
    auto* data = new zure::CSoundDataWav;
    zure::CWaveFormat format;
    // The format is asked for only once the image has opened.
    bool ok = data->OpenMemory(image.data(), static_cast<int>(image.size())) && data->GetWaveFormat(&format);
    if (!ok) {
        error = "not a WAV file with a 16-byte \"fmt \" chunk and a \"data\" chunk";
    } else if (format.GetFormatTag() != 1 || (format.GetBitsPerSample() != 8 && format.GetBitsPerSample() != 16) ||
               format.GetChannels() < 1 || format.GetSamplesPerSec() < 1) {
        error = "only 8-bit or 16-bit PCM is read";
        ok = false;
    } else {
        // pcm is touched only after all checks have passed, so a refused file leaves it as it was.
        pcm.channels = format.GetChannels();
        pcm.rate = format.GetSamplesPerSec();
        pcm.bits = format.GetBitsPerSample();
        pcm.bytes.assign(static_cast<std::size_t>(data->GetSize()), 0);
        int read = 0;
        if (!pcm.bytes.empty())
            data->Read(pcm.bytes.data(), static_cast<int>(pcm.bytes.size()), &read);
        // Cuts the zero-filled buffer to what was really read, so a short read adds no false
        // silence at the end.
        pcm.bytes.resize(static_cast<std::size_t>(read));
    }
    data->Release();
    return ok;
}

bool EncodeVorbis(const SPcm& pcm, float quality, std::vector<std::uint8_t>& out, std::string& error, int serial)
{
    out.clear();
    // Checked before any library state exists, so a plain return is enough. out is already empty
    // by then.
    if ((pcm.bits != 8 && pcm.bits != 16) || pcm.channels < 1) {
        error = "only 8-bit or 16-bit PCM is encoded";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        // The info structure needs clearing even when the encoder setup fails.
        vorbis_info_clear(&info);
        error = "the encoder refuses this rate, channel count or quality";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A Vorbis stream must open with these three packets in this order: identification, comment,
    // codebooks.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing, rather than waiting for full pages, ends the header pages here, so the audio
    // starts on a new page as Ogg Vorbis demands.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    const std::uint32_t frames = pcm.GetFrames();
    constexpr std::uint32_t kChunk = 4096;
    std::uint32_t done = 0;
    bool ended = false;
    bool endSubmitted = false;
    while (!ended && !endSubmitted) {
        // done never passes frames, so the subtraction cannot wrap. 10000 frames go in as 4096,
        // 4096 and 1808, then a count of 0 ends the stream; empty input gets there on the first
        // pass.
        const std::uint32_t count = std::min(kChunk, frames - done);
        if (count == 0) {
            // An empty write ends the stream; what follows drains it.
            vorbis_analysis_wrote(&dsp, 0);
            endSubmitted = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::uint32_t f = 0; f < count; ++f) {
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][f] = SampleAt(pcm, (std::size_t{done} + f) * pcm.channels + c) / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // Each write may complete several blocks or none, so everything ready is drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(page, out);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    // Pushes out packets still waiting for a page to fill.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);
    // Cleared in reverse order of setup; the info goes last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

SPcm MakeTone(double frequency, double amplitude, std::uint32_t frames, int rate, int channels, int bits)
{
    SPcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    pcm.bits = bits;
    pcm.bytes.reserve(std::size_t{frames} * static_cast<std::size_t>(pcm.GetBlockAlign()));
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The phase is computed from the frame number, so no rounding error builds up. 441 Hz at
        // 44100 Hz repeats every 100 frames and peaks at frame 25.
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * f / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // Full amplitude spans 1 to 255 around 128, and -32767 to 32767 in the 16-bit
                // branch. An amplitude above 1 would leave the sample's range.
                pcm.bytes.push_back(static_cast<std::uint8_t>(std::lround(128.0 + value * 127.0)));
            } else {
                const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
                Put16(pcm.bytes, static_cast<std::uint16_t>(sample));
            }
        }
    }
    return pcm;
}

} // namespace audio
