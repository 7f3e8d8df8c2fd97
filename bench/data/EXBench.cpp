// EX data: loading a byte-form file of 5 MB unpacked (unscrambling,
// inflating and building every definition) against zlib inflating the same
// stream alone; and analysing 2 MB of EX text (tokens, constants,
// expressions, tables and trees), reported in bytes per second.
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXBinaryAnalyser.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXTextAnalyser.h"
#include "tools/ex/EXBinaryWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextSize = 2u << 20;
constexpr std::size_t kUnpackedSize = 5u << 20;

// EX text of about the size given, of the kinds a game's data holds.
std::string MakeText(std::size_t size)
{
    // The lists and tables below use KIND_C and MAX_LEVEL, so their definitions lead the text.
    std::string text = "#define MAX_LEVEL = 99\nconst int KIND_A, KIND_B, KIND_C\n// generated\n";
    char line[256];
    // Whole groups are added until the size is reached, so the text overshoots by up to one group;
    // n keeps the names distinct.
    for (int n = 0; text.size() < size; ++n) {
        // For n = 12 this gives value_12 = 84 and rate_12 = 2.012.
        std::snprintf(line, sizeof line, "value_%d = %d\nrate_%d = %d.%03d\ntitle_%d = \"\x83\x65\x83\x4c\x83\x58\x83\x67%d\"\n",
                      n, n * 7, n, n % 10, n % 1000, n, n);
        text += line;
        std::snprintf(line, sizeof line, "list_%d = [1, 2, (KIND_C * %d), 4.5, \"x\"]\n", n, n);
        text += line;
        std::snprintf(line, sizeof line, "table_%d (key int id, string name, float weight = 1.0, int level)\n{\n", n);
        text += line;
        for (int row = 0; row < 200; ++row) {
            // Row 57 gets weight 3.5 and level 99 - 7 = 92; the level stays within 50 to 99.
            std::snprintf(line, sizeof line, "\t%d, \"item%d\", %d.5, (MAX_LEVEL - %d);\n", row, row, row % 9, row % 50);
            text += line;
        }
        text += "}\n";
        std::snprintf(line, sizeof line,
                      "tree_%d\n* a = 1\n* b\n** c = 2.5\n** d = \"text\"\n* e\n** f\n*** g = -6 db\n", n);
        text += line;
    }
    return text;
}

bool Analyse(const std::string& text, exfile::CDefineDataFactory& set)
{
    // The log ends with this call, so callers learn only whether the analysis succeeded.
    exfile::CEXErrorLog log;
    return exfile::CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                                    set, nullptr);
}

std::vector<std::uint8_t> Compile(const std::string& text)
{
    exfile::CDefineDataFactory set;
    std::vector<std::uint8_t> image;
    std::string error;
    if (!Analyse(text, set) || !ex::WriteEXBinary(set, image, error))
        std::abort();
    return image;
}

// Reads the unpacked size from offset 28 of the 32-byte header, in the host's byte order; the
// image must hold the whole header.
std::uint32_t UnpackedSizeOf(const std::vector<std::uint8_t>& image)
{
    std::uint32_t size = 0;
    std::memcpy(&size, image.data() + 28, 4);
    return size;
}

// One byte-form image of 5 MB unpacked for the whole run, and its stream
// already unscrambled for zlib alone.
struct SImage {
    SImage()
    {
        // The unpacked size is known only after compiling, so a 256 KB text is compiled first and
        // its length scaled by the result. If it unpacked to 320 KB, the ratio would be 5120 / 320
        // = 16 and the real text about 4 MB. The outcome is close to 5 MB, not exact.
        const std::vector<std::uint8_t> probe = Compile(MakeText(256u << 10));
        const double ratio = static_cast<double>(kUnpackedSize) / UnpackedSizeOf(probe);
        bytes = Compile(MakeText(static_cast<std::size_t>(ratio * (256u << 10))));
        std::uint32_t packedSize = 0;
        std::memcpy(&packedSize, bytes.data() + 24, 4);
        // The stream follows the header, its packed length stored at offset 24. Unscrambling works
        // on this copy, because the analyser needs bytes still scrambled.
        stream.assign(bytes.begin() + 32, bytes.begin() + 32 + packedSize);
        exfile::UnscrambleEXData(stream.data(), stream.size());
    }

    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> stream;
};

// Built on the first call, which both load benchmarks make before their loops, so compiling is not
// timed.
const SImage& Image()
{
    static const SImage image;
    return image;
}

void LoadMerel(benchmark::State& state)
{
    const SImage& image = Image();
    for (auto _ : state) {
        auto set = std::make_unique<exfile::CDefineDataFactory>();
        exfile::CEXErrorLog log;
        if (!exfile::CEXBinaryAnalyser(*set, log).Analyse(image.bytes.data(), image.bytes.size()))
            state.SkipWithError("the image did not load");
        // Held by pointer so that destroying the definitions can happen while the clock is
        // stopped.
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    // Counts unpacked bytes, as the reference does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * UnpackedSizeOf(image.bytes));
}

void LoadReference(benchmark::State& state)
{
    const SImage& image = Image();
    // Allocated once outside the loop, leaving only the inflating to be timed.
    std::vector<std::uint8_t> out(UnpackedSizeOf(image.bytes));
    for (auto _ : state) {
        // zlib takes the buffer's capacity here and overwrites it with the length produced, so it
        // is set again on each pass.
        uLongf size = out.size();
        if (uncompress(out.data(), &size, image.stream.data(), image.stream.size()) != Z_OK)
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * UnpackedSizeOf(image.bytes));
}

void ParseText(benchmark::State& state)
{
    static const std::string text = MakeText(kTextSize);
    for (auto _ : state) {
        auto set = std::make_unique<exfile::CDefineDataFactory>();
        if (!Analyse(text, *set))
            state.SkipWithError("the text did not analyse");
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    // Uses the real length, since the text runs past kTextSize.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(LoadMerel)->Name("EXLoad5MB/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadReference)->Name("EXLoad5MB/reference")->Unit(benchmark::kMillisecond);
// No reference is registered for this case here; its result is the bytes per second.
BENCHMARK(ParseText)->Name("EXText2MB/merel")->Unit(benchmark::kMillisecond);
