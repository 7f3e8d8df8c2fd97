// Decoding a 300-picture 1280 x 720 movie (I B B P, a key picture every
// 15) to the end, against ffmpeg's MPEG-1 decoder on one thread over an
// MPEG-1 clip of the same frames, size and structure.
#include "images/apeg/ApegDecoder.h"
#include "tools/apeg/ApegWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Times a decode of one generated movie from start to end, through CApegDecoder and through an
// ffmpeg process. Clips encodes both files from the same pictures on first use, keeps their paths
// for later calls and has the folder removed at exit. One iteration is one pass over the movie,
// including opening it; the ffmpeg figure also contains the start of the process.
constexpr int kWidth = 1280, kHeight = 720, kPictures = 300;

struct SClips {
    std::filesystem::path folder;
    std::string apeg;  // engine path
    std::string mpeg;  // host path, empty without ffmpeg
};

const SClips& Clips()
{
    static const SClips clips = [] {
        SClips made;
        // The process id keeps the folders of simultaneous runs apart.
        made.folder = std::filesystem::temp_directory_path() / ("merel-bench-apeg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made.folder);
        apegtool::SClipSettings settings;
        // These match -g 15, -bf 2 and -q:v 6 in the ffmpeg command below; change them together,
        // or the clips stop being comparable.
        settings.keyInterval = 15;
        settings.bFrames = 2;
        settings.encoder.quantiserScale = 6;
        settings.encoder.searchRange = 1;
        const std::filesystem::path yuv = made.folder / "clip.yuv";
        std::ofstream raw(yuv, std::ios::binary);
        apegtool::CClipEncoder encoder(kWidth, kHeight, settings);
        // Each picture goes two ways: as 8-bit planes into the raw file and, returned, into the
        // encoder. The raw file carries no picture numbers, so the callback has to be called once
        // per picture in display order.
        encoder.Encode(kPictures, [&](int i) {
            apegtool::SSourcePicture picture =
                apegtool::FromRgb(apegtool::PatternRgb(kWidth, kHeight, i), kWidth, kHeight);
            const apegtool::SPlanes8 planes = apegtool::ToPlanes8(picture, kWidth, kHeight);
            // yuv420p stores Y, Cb, Cr in this order, 1,382,400 bytes a picture at this size.
            for (const auto* plane : {&planes.y, &planes.cb, &planes.cr})
                raw.write(reinterpret_cast<const char*>(plane->data()), static_cast<std::streamsize>(plane->size()));
            return picture;
        });
        // Flushes the last pictures to disk before ffmpeg reads the file.
        raw.close();
        const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(encoder.GetFile());
        const std::filesystem::path apeg = made.folder / "clip.apg";
        std::ofstream(apeg, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        made.apeg = apeg.string();
        const std::filesystem::path mpeg = made.folder / "clip.mpg";
        const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 1280x720 -r 30 -i '" +
                                    yuv.string() + "' -c:v mpeg1video -q:v 6 -g 15 -bf 2 '" + mpeg.string() + "'";
        // On any other status the path stays empty, and the reference benchmark skips itself.
        if (std::system(command.c_str()) == 0)
            made.mpeg = mpeg.string();
        // The raw pictures (400 MB) only fed ffmpeg.
        std::error_code ignored;
        std::filesystem::remove(yuv, ignored);
        std::printf("movie %zu bytes, MPEG-1 clip %s\n", bytes.size(),
                    made.mpeg.empty() ? "missing (no ffmpeg)" : std::to_string(std::filesystem::file_size(mpeg)).c_str());
        return made;
    }();
    // Registered once the clips are made, so that it runs before they are
    // destroyed: registered inside the making, it ran after and removed
    // nothing.
    static const bool removeAtExit = std::atexit([] {
        // atexit takes a plain function, so the lambda cannot capture and reaches the folder
        // through Clips, which is already initialised by then.
        std::error_code ignored;
        std::filesystem::remove_all(Clips().folder, ignored);
    }) == 0;
    (void)removeAtExit;
    return clips;
}

void ApegDecode720p_merel(benchmark::State& state)
{
    const SClips& clips = Clips();
    // Kept outside the loop, so the same four frames serve all passes.
    std::array<apeg::SApegFrame, 4> frames;
    for (auto _ : state) {
        apeg::CApegDecoder decoder;
        if (!decoder.Open(clips.apeg)) {
            state.SkipWithError("the movie does not open");
            return;
        }
        int count = 0;
        for (;;) {
            apeg::SApegFrame* frame = nullptr;
            // Takes the last frame not marked as a reference, so the picture does not overwrite
            // one that later pictures are predicted from. At least one of the four has to be
            // unmarked here.
            for (auto& f : frames)
                if (!f.reference)
                    frame = &f;
            frame->Allocate(kWidth, kHeight);
            std::uint32_t time = 0;
            if (!decoder.ReadPicture(*frame, time))
                break;
            ++count;
        }
        // The frames outlive this decoder, so its references are given up before the next pass
        // looks for free frames.
        decoder.GetPictureDecoder().ForgetReferences();
        benchmark::DoNotOptimize(count);
    }
    // The 300 is multiplied by the iterations and divided by the time: two passes in 1.5 s give
    // 400.
    state.counters["fps"] = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ApegDecode720p_merel)->Name("ApegDecode720p/merel")->Unit(benchmark::kMillisecond)->UseRealTime();

void ApegDecode720p_reference(benchmark::State& state)
{
    const SClips& clips = Clips();
    if (clips.mpeg.empty()) {
        state.SkipWithError("ffmpeg is missing: scripts/bench.sh installs it");
        return;
    }
    // The null output discards the decoded pictures, so no file writing is timed.
    const std::string command = "ffmpeg -loglevel error -threads 1 -i '" + clips.mpeg + "' -f null -";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall-clock time is needed because ffmpeg works in a child process, whose CPU time is not counted
// as this one's.
BENCHMARK(ApegDecode720p_reference)->Name("ApegDecode720p/reference")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
