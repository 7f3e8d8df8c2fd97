#include "adventure/advloglist/ADVLogList.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// An image of n entries as a game logs them, one line in three with a
// second line; the limit only holds for commits, so an image of any length
// loads.
std::vector<std::uint8_t> MakeImage(int entries)
{
    fileimage::CFileImageMaker writer;
    writer.WriteString("ADL");
    writer.WriteInt32(1);
    writer.WriteInt32(entries);
    for (int i = 0; i < entries; ++i) {
        const bool two = i % 3 == 0;
        writer.WriteInt32(two ? 2 : 1);
        writer.WriteString("The message number " + std::to_string(i) + " of the day.");
        if (two)
            writer.WriteString("A second line.");
        writer.WriteInt32(0);
    }
    writer.WriteBool(true);
    writer.WriteString("Aki");
    std::vector<std::uint8_t> bytes = writer.GetImage();
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

const std::vector<std::uint8_t>& BigImage()
{
    static const std::vector<std::uint8_t> image = MakeImage(100000);
    return image;
}

const std::vector<std::uint8_t>& SmallImage()
{
    static const std::vector<std::uint8_t> image = MakeImage(10000);
    return image;
}

// Load, save, and every line read back by index.
void LoadSaveRead_merel(benchmark::State& state)
{
    const std::vector<std::uint8_t>& image = BigImage();
    advloglist::CADVLogList log;
    for (auto _ : state) {
        log.LoadImage(image.data(), image.size());
        std::size_t bytes = 0;
        const int entries = log.GetEntryCount();
        for (int e = 0; e < entries; ++e) {
            const int lines = log.GetLineCount(e);
            for (int l = 0; l < lines; ++l)
                bytes += log.GetLine(e, l).size();
        }
        const std::vector<std::uint8_t> saved = log.MakeImage();
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(saved.data());
    }
}

// The same strings read with the analyser and written with the maker alone.
void LoadSaveRead_reference(benchmark::State& state)
{
    const std::vector<std::uint8_t>& image = BigImage();
    for (auto _ : state) {
        fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
        std::int32_t version = 0;
        std::int32_t count = 0;
        reader.ReadTaggedHeader("ADL", 1, 1, version);
        reader.ReadInt32(count);
        std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(count));
        for (auto& entry : lines) {
            std::int32_t n = 0;
            reader.ReadInt32(n);
            entry.resize(static_cast<std::size_t>(n));
            for (std::string& line : entry)
                reader.ReadCString(line);
            reader.ReadInt32(n);
        }
        std::size_t bytes = 0;
        for (const auto& entry : lines)
            for (const std::string& line : entry)
                bytes += line.size();
        fileimage::CFileImageMaker writer;
        writer.WriteString("ADL");
        writer.WriteInt32(1);
        writer.WriteInt32(count);
        for (const auto& entry : lines) {
            writer.WriteInt32(static_cast<int>(entry.size()));
            for (const std::string& line : entry)
                writer.WriteString(line);
            writer.WriteInt32(0);
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(writer.GetImage().data());
    }
}

// A loaded log of n entries trimmed to the limit by one commit, then read
// back: the merel case does it once for 100,000 entries, the reference ten
// times for 10,000, so a ratio near 1 says the work grows linearly.
void TrimAndRead(const std::vector<std::uint8_t>& image, advloglist::CADVLogList& log)
{
    log.LoadImage(image.data(), image.size());
    log.AppendText("one more", "Someone else");
    log.Commit();
    std::size_t bytes = 0;
    for (int e = 0; e < log.GetEntryCount(); ++e)
        bytes += log.GetLine(e, 0).size();
    benchmark::DoNotOptimize(bytes);
}

void Scaling_merel(benchmark::State& state)
{
    advloglist::CADVLogList log;
    for (auto _ : state)
        TrimAndRead(BigImage(), log);
}

void Scaling_reference(benchmark::State& state)
{
    advloglist::CADVLogList log;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            TrimAndRead(SmallImage(), log);
    }
}

} // namespace

BENCHMARK(LoadSaveRead_merel)->Name("LoadSaveRead/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSaveRead_reference)->Name("LoadSaveRead/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(Scaling_merel)->Name("TrimScaling/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(Scaling_reference)->Name("TrimScaling/reference")->Unit(benchmark::kMillisecond);
