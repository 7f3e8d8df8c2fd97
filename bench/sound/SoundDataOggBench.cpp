// Decoding a 60-second stereo Ogg Vorbis file to the end through the sound
// data's reads, against a plain vorbisfile loop over the same bytes in
// memory (what any reader would have to do at least).
#include "sound/SoundDataOgg.h"
#include "tools/audio/AudioWriter.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

namespace {

// Encodes a 440 Hz tone once, on first use, and times two decoders over those same bytes. Each
// benchmark fetches the image before its timed loop, so the encoding is never measured. An
// iteration covers a whole life of a decoder: opening it, reading 4096 bytes at a time to the end,
// and letting it go. The reference reaches the bytes through vorbisfile callbacks that share an
// SMemory as their read position.
const std::vector<std::uint8_t>& SixtySeconds()
{
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> ogg;
        std::string error;
        audio::EncodeVorbis(audio::MakeTone(440.0, 0.5, 60 * 44100, 44100, 2, 16), 0.4f, ogg, error);
        return ogg;
    }();
    return image;
}

void OggRead60s_merel(benchmark::State& state)
{
    const auto& image = SixtySeconds();
    std::vector<std::uint8_t> buffer(4096);
    for (auto _ : state) {
        auto* data = new zure::CSoundDataOgg;
        data->OpenMemory(image.data(), static_cast<int>(image.size()));
        int read = 0;
        std::int64_t total = 0;
        while (data->Read(buffer.data(), static_cast<int>(buffer.size()), &read))
            total += read;
        benchmark::DoNotOptimize(total);
        data->Release();
    }
}
BENCHMARK(OggRead60s_merel)->Name("OggRead60s/merel")->Unit(benchmark::kMillisecond);

// A read position over borrowed bytes. The callbacks keep at within 0..size, so size - at cannot
// wrap below zero.
struct SMemory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void OggRead60s_reference(benchmark::State& state)
{
    const auto& image = SixtySeconds();
    const ov_callbacks callbacks{
        [](void* to, std::size_t item, std::size_t count, void* source) -> std::size_t {
            auto& m = *static_cast<SMemory*>(source);
            const std::size_t n = std::min(item * count, m.size - m.at);
            std::memcpy(to, m.data + m.at, n);
            m.at += n;
            // The result counts whole items, not bytes, and the test avoids dividing by an item
            // size of zero.
            return item ? n / item : 0;
        },
        [](void* source, ogg_int64_t offset, int whence) -> int {
            auto& m = *static_cast<SMemory*>(source);
            // vorbisfile seeks to the end to learn the length: SEEK_END with offset 0 sets at to
            // size. Targets outside the data are clamped to its ends.
            const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(m.at)
                                                                          : static_cast<std::int64_t>(m.size);
            m.at = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(m.size)));
            return 0;
        },
        nullptr,
        [](void* source) -> long { return static_cast<long>(static_cast<SMemory*>(source)->at); }};
    char buffer[4096];
    for (auto _ : state) {
        SMemory memory{image.data(), image.size(), 0};
        OggVorbis_File file;
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        int section = 0;
        long got;
        std::int64_t total = 0;
        // Asks for little-endian, 16-bit, signed samples. The result is a byte count, zero at the
        // end and negative on an error, so either one stops the loop.
        while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
            total += got;
        benchmark::DoNotOptimize(total);
        ov_clear(&file);
    }
}
BENCHMARK(OggRead60s_reference)->Name("OggRead60s/reference")->Unit(benchmark::kMillisecond);

} // namespace
