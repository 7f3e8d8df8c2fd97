// One second of output from 32 voices, in the audio callback's portions of
// 1024 frames: the mixer against 32 SDL_MixAudioFormat passes, each voice
// at its own volume. A third case mixes half the voices from 22050 Hz mono
// through the interpolating path; it should take well under 5 ms.
#include "platform/SoundDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times the mixing of one second of 44.1 kHz stereo sound, with the voices built before the timed
// loop. Two cases go through MixSecond, which fills an SVoices and pulls portions from its
// device's mixer; the other adds the voices up with SDL. Both ways seed their noise alike and
// lower the volume voice by voice, so the all-stereo case and the SDL case mix the same samples.
constexpr int kVoices = 32;
constexpr int kPortion = 1024;
constexpr int kSecond = 44100;

// A seed always gives the same samples, from -10000 to 9999: seed 1 begins with 16838 - 10000 =
// 6838.
std::vector<std::int16_t> Noise(std::size_t samples, unsigned seed)
{
    std::vector<std::int16_t> out(samples);
    for (auto& s : out) {
        seed = seed * 1103515245u + 12345u;
        s = static_cast<std::int16_t>((seed >> 16) % 20000) - 10000;
    }
    return out;
}

struct SVoices {
    // Members are destroyed in reverse order, so the buffers go before the device that made them.
    platform::CVirtualSoundDevice device;
    std::vector<std::unique_ptr<platform::CSoundBuffer>> buffers;

    explicit SVoices(int monoVoices)
    {
        for (int v = 0; v < kVoices; ++v) {
            const bool mono = v < monoVoices;
            const platform::SPcmFormat format = mono ? platform::SPcmFormat{1, 22050, 16} : platform::SPcmFormat{2, 44100, 16};
            // One second of sound: 44100 bytes for 22050 Hz mono, 176400 for 44100 Hz stereo.
            const std::uint32_t bytes = static_cast<std::uint32_t>(format.samplesPerSecond * format.GetBlockAlign());
            auto buffer = device.CreateBuffer(format, bytes);
            const auto samples = Noise(bytes / 2, static_cast<unsigned>(v + 1));
            platform::SLockedRange range;
            buffer->Lock(0, bytes, range);
            std::memcpy(range.part1, samples.data(), bytes);
            buffer->Unlock(range);
            buffer->SetVolume(-v * 50);
            buffer->Play(true);
            buffers.push_back(std::move(buffer));
        }
    }
};

void MixSecond(benchmark::State& state, int monoVoices)
{
    SVoices voices(monoVoices);
    std::vector<std::int16_t> out(kPortion * 2);
    for (auto _ : state) {
        // 44100 is no multiple of 1024: 43 full portions cover 44032 frames and the last one asks
        // for 68.
        for (int done = 0; done < kSecond; done += kPortion) {
            voices.device.GetMixer().Mix(out.data(), std::min(kPortion, kSecond - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void Mix32_merel(benchmark::State& state)
{
    MixSecond(state, 0);
}
BENCHMARK(Mix32_merel)->Name("Mix32Voices1s/merel")->Unit(benchmark::kMillisecond);

void Mix32_reference(benchmark::State& state)
{
    std::vector<std::vector<std::int16_t>> voices;
    for (int v = 0; v < kVoices; ++v)
        voices.push_back(Noise(kSecond * 2, static_cast<unsigned>(v + 1)));
    std::vector<std::int16_t> out(kPortion * 2);
    for (auto _ : state) {
        for (int done = 0; done < kSecond; done += kPortion) {
            const int frames = std::min(kPortion, kSecond - done);
            // SDL adds each voice to what the buffer already holds, so the portion before must be
            // cleared away first.
            std::memset(out.data(), 0, out.size() * sizeof out[0]);
            // Voice 12, at -600 hundredths of a decibel, gets 128 * 10^-0.3, rounded to 64; voice
            // 31 gets 21.
            for (int v = 0; v < kVoices; ++v) {
                // The same volumes on SDL's 0..128 scale.
                const int volume = static_cast<int>(std::lround(128.0 * std::pow(10.0, -v * 50 / 2000.0)));
                // The source offset counts samples, two to a frame; the length counts bytes, four
                // to a frame.
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(voices[static_cast<std::size_t>(v)].data() + done * 2),
                                   AUDIO_S16SYS, static_cast<Uint32>(frames * 4), volume);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(Mix32_reference)->Name("Mix32Voices1s/reference")->Unit(benchmark::kMillisecond);

void Mix32HalfMono22050(benchmark::State& state)
{
    MixSecond(state, kVoices / 2);
}
BENCHMARK(Mix32HalfMono22050)->Name("Mix32Voices1sHalfMono22050")->Unit(benchmark::kMillisecond);

} // namespace
