// A downloaded response of 64 MiB taken into a fresh script string, as the
// downloader's take does (the string set straight from the block the body
// arrived in), against copying the same bytes once into a fresh buffer.
#include "host/httpdownloader/ResponseBuffer.h"
#include "vm/tarnvm/StringPage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kSize = std::size_t(64) << 20;
constexpr std::size_t kPiece = 16384;

// The body as the transfer hands it over, in pieces.
const httpdownloader::CResponseBuffer& Response()
{
    static const auto response = [] {
        auto made = std::make_unique<httpdownloader::CResponseBuffer>();
        const std::string piece(kPiece, 'x');
        for (std::size_t at = 0; at < kSize; at += kPiece)
            made->Append(piece.data(), piece.size());
        return made;
    }();
    return *response;
}

void Take_merel(benchmark::State& state)
{
    const httpdownloader::CResponseBuffer& response = Response();
    for (auto _ : state) {
        tarnvm::CStringPage page;
        page.Set(response.Text());
        benchmark::DoNotOptimize(page.Get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void Take_reference(benchmark::State& state)
{
    const httpdownloader::CResponseBuffer& response = Response();
    for (auto _ : state) {
        const std::size_t size = response.Size();
        std::unique_ptr<char[]> copy(new char[size + 1]);
        std::memcpy(copy.get(), response.Text(), size);
        copy[size] = '\0';
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

} // namespace

BENCHMARK(Take_merel)->Name("ResponseTake/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(Take_reference)->Name("ResponseTake/reference")->Unit(benchmark::kMillisecond);
