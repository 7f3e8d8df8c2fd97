// Loading a Flat of 500 graphic layers of 600 frames each (version 15, one
// key a frame, no images) against zlib inflating its main time line's
// stream alone: the load inflates that stream and then builds every key.
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatFormat.h"
#include "tools/flat/FlatWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>

namespace {

namespace ff = partsengine::flatformat;

// Builds one Flat file in memory and times two ways of reading it: CFlatData::Load on the whole
// file, and zlib's uncompress on the main time line's stream cut out of that file. The SFlat
// constructor writes the file and then finds the stream and its inflated size in the bytes. Flat()
// keeps the single instance both benchmarks share, and they fetch it before their loops. Both
// report their bytes by the inflated size, so the rates compare directly.
struct SFlat {
    SFlat()
    {
        flattool::STimeLine timeLine;
        for (int l = 0; l < 500; ++l) {
            flattool::SLayer& layer = timeLine.layers.emplace_back();
            layer.name = "layer" + std::to_string(l);
            layer.item = "picture" + std::to_string(l % 40);
            layer.kind = ff::kLayerGraphic;
            layer.frameCount = 600;
            // Values that move every frame, as an animation's do.
            for (int f = 0; f < 600; ++f) {
                partsengine::CFlatKeyDataGraphic key;
                // In layer 0, frame 300 gets x 150, y 60 * 1.25 = 75, scale 1, rotation 300 and
                // alpha 255 - 44 = 211.
                key.positionX = float(l * 3 + f) * 0.5f;
                key.positionY = float(f % 120) * 1.25f;
                key.scaleX = key.scaleY = 1.0f + float(f % 60) / 60.0f;
                key.rotationZ = float(f % 360);
                key.alpha = 255 - f % 256;
                layer.frames.push_back({key});
            }
        }
        flattool::CFlatWriter writer;
        writer.Header({});
        writer.MainTimeLine(timeLine);
        file = writer.GetBytes();
        // The "MTLC" chunk follows the 64-byte header's chunk.
        const std::uint8_t* chunk = file.data() + 8 + ff::kLargeHeaderSize;
        // A chunk is a four-byte tag, a four-byte size and the payload, which opens with the
        // inflated size. The size counts those four bytes too: a size of 1000 leaves 996 bytes of
        // stream, from chunk + 12 to chunk + 1008.
        std::uint32_t size = 0;
        std::memcpy(&size, chunk + 4, 4);
        std::memcpy(&inflatedSize, chunk + 8, 4);
        stream.assign(chunk + 12, chunk + 8 + size);
    }

    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> stream;
    std::uint32_t inflatedSize = 0;
};

const SFlat& Flat()
{
    static const SFlat flat;
    return flat;
}

void LoadMerel(benchmark::State& state)
{
    const SFlat& flat = Flat();
    for (auto _ : state) {
        auto* data = new partsengine::CFlatData;
        if (!data->Load(flat.file.data(), static_cast<int>(flat.file.size())) || data->GetEndFrame() != 599)
            state.SkipWithError("the Flat did not load");
        // Freeing the loaded keys is kept out of the time.
        state.PauseTiming();
        data->Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * flat.inflatedSize);
}

void LoadReference(benchmark::State& state)
{
    const SFlat& flat = Flat();
    std::vector<std::uint8_t> out(flat.inflatedSize);
    for (auto _ : state) {
        // Set afresh each pass, because uncompress takes the buffer's capacity in size and
        // overwrites it with the length it wrote.
        uLongf size = out.size();
        if (uncompress(out.data(), &size, flat.stream.data(), flat.stream.size()) != Z_OK)
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * flat.inflatedSize);
}

} // namespace

BENCHMARK(LoadMerel)->Name("FlatLoad500x600/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadReference)->Name("FlatLoad500x600/reference")->Unit(benchmark::kMillisecond);
