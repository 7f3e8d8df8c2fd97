// merel-audio: writes a WAV or Ogg Vorbis file from a WAV or a generated
// tone.
//   merel-audio wav|ogg OUT (--from IN.wav | --tone HZ) [--seconds S | --frames N]
//       [--rate R] [--channels C] [--bits B] [--amplitude A] [--loop START END]
//       [--quality Q]
#include "tools/audio/AudioWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Produces one audio file from samples that are either read from a WAV or generated as a tone.
// Options are parsed into local variables first, then exactly one source fills a PCM object, and
// the chosen container's encoder turns that into bytes that are written in a single step. A
// malformed command line returns 2, while a failure in reading, checking, encoding or writing
// returns 1.
int Usage()
{
    std::fputs("usage: merel-audio wav|ogg OUT (--from IN.wav | --tone HZ) [--seconds S | --frames N]\n"
               "       [--rate R] [--channels C] [--bits B] [--amplitude A] [--loop START END] [--quality Q]\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "merel-audio: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string_view kind = argv[1];
    const std::string outPath = argv[2];
    if (kind != "wav" && kind != "ogg")
        return Usage();
    std::string from;
    double tone = 0.0;
    double seconds = 1.0;
    long frames = -1;
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    double amplitude = 0.5;
    bool hasLoop = false;
    audio::SLoop loop;
    float quality = 0.4f;
    for (int i = 3; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Steps i onto the following argument and returns it, or returns null at the end of the
        // list. The loop's own increment then moves past the value.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Each option takes at least one value, so it is fetched before the name is compared. A
        // last option without a value ends in usage, whether or not its name is known.
        const char* value = next();
        if (!value)
            return Usage();
        if (option == "--from")
            from = value;
        else if (option == "--tone")
            tone = std::atof(value);
        else if (option == "--seconds")
            seconds = std::atof(value);
        else if (option == "--frames")
            frames = std::atol(value);
        else if (option == "--rate")
            rate = std::atoi(value);
        else if (option == "--channels")
            channels = std::atoi(value);
        else if (option == "--bits")
            bits = std::atoi(value);
        else if (option == "--amplitude")
            amplitude = std::atof(value);
        else if (option == "--quality")
            quality = static_cast<float>(std::atof(value));
        else if (option == "--loop") {
            // The loop option is the one with two values, hence the second fetch.
            const char* end = next();
            if (!end)
                return Usage();
            hasLoop = true;
            loop.start = static_cast<std::uint32_t>(std::atol(value));
            loop.end = static_cast<std::uint32_t>(std::atol(end));
        } else {
            return Usage();
        }
    }
    // Both sides are equal when neither source is given or when both are, so this demands exactly
    // one. A tone of 0 or less counts as not given.
    if (from.empty() == (tone <= 0.0))
        return Usage();

    audio::SPcm pcm;
    std::string error;
    if (!from.empty()) {
        std::ifstream in(from, std::ios::binary);
        if (!in)
            return Fail("cannot open " + from);
        const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!audio::ReadWav(image, pcm, error))
            return Fail(from + ": " + error);
    } else {
        // These limits apply to tones alone. With --from, the rate, channel, bit, length and
        // amplitude options are not consulted.
        if ((bits != 8 && bits != 16) || channels < 1 || channels > 8 || rate < 1000 || rate > 192000)
            return Fail("a tone is 8 or 16 bits, 1 to 8 channels, 1000 to 192000 Hz");
        // A frame count of 0 or more wins over the duration. With the defaults, 1.0 second at
        // 44100 Hz gives 44100 frames.
        const double count = frames >= 0 ? static_cast<double>(frames) : seconds * rate;
        // The count is still a double here, so it is compared with the limit of 268435455 before
        // being narrowed to 32 bits.
        if (count < 0 || count > 0x7FFFFFFF / 8)
            return Fail("the length is out of range");
        pcm = audio::MakeTone(tone, amplitude, static_cast<std::uint32_t>(count), rate, channels, bits);
    }

    std::vector<std::uint8_t> bytes;
    if (kind == "wav") {
        // Loop points reach the WAV writer only, and quality the Vorbis encoder only.
        bytes = audio::MakeWav(pcm, hasLoop ? &loop : nullptr);
    } else if (!audio::EncodeVorbis(pcm, quality, bytes, error)) {
        return Fail(error);
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out errors from data still held in the stream's buffer.
    if (!out.flush())
        return Fail("cannot write " + outPath);
    return 0;
}
