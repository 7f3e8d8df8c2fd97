// Resume images of a heap of 100,000 pages (strings, int arrays and structs
// holding both), saved into and loaded from memory, against zlib deflating
// (level 1, as the machine stores its images) and inflating the same image.
#include "bench/vm/ScriptFolder.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/Resume.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// An upper limit: filling stops when one more round would pass it, so the heap may end a few pages
// short.
constexpr int kPages = 100000;
constexpr int kArrayLength = 8;
// Saving, fetching and loading all use this one name; they find the same image only while it stays
// the same.
constexpr const char kImage[] = "<memory>bench";

// main does nothing but call Peek, which is where RunUntilMessagePump is expected to stop. The
// struct S supplies the layout for the pages that CHeap makes by hand: slot 0 is the int x.
std::string HeapProgram()
{
    testsupport::SScriptProgram program;
    program.code = "main: CALLHLL \"system\" \"Peek\" void";
    program.tables = "structs { \"S\" { int x, string s, array<int> list } }";
    return testsupport::ScriptProgram(program);
}

// A machine held at its pump with the heap made around it.
class CHeap {
public:
    // Any step that fails returns early and leaves m_bytes empty, which Machine() turns into a
    // null pointer.
    CHeap() : m_folder(HeapProgram())
    {
        if (!m_folder.Error().empty())
            return;
        m_vm = new tarnvm::CJaffaVM(nullptr);
        if (!m_vm->Initialize(&m_mainSystem, &m_setUp) || !m_vm->RunUntilMessagePump())
            return;
        tarnvm::CPageTable& pages = m_vm->GetPageTable();
        // A string, an array, and a struct with its own string and array,
        // until the heap holds kPages.
        int round = 0;
        // One round makes a string, an array of eight ints and a struct. The ints are multiples of
        // the round number, for round 3 the values 0, 3, 6 up to 21, so the rounds differ in
        // content.
        const auto makeRound = [&] {
            pages.NewStringPage(("line " + std::to_string(round)).c_str());
            const std::int32_t array = pages.NewArrayPage(10, -1, 1);
            pages.GetArrayPage(array)->Alloc(kArrayLength);
            for (int k = 0; k < kArrayLength; ++k)
                pages.GetArrayPage(array)->SetInt(k, round * k);
            const std::int32_t object = pages.NewStructPage(0, true);
            pages.GetStructPage(object)->SetInt(0, round);
            ++round;
        };
        // The pages in one round are counted rather than assumed, since making a struct page can
        // bring pages for its members with it.
        const int before = pages.CountPages();
        makeRound();
        const int perRound = pages.CountPages() - before;
        // Were a round five pages and 15 already in place, the inner loop would make (100000 - 15)
        // / 5 = 19997 rounds and land on 100000. The test for perRound > 0 also keeps the division
        // from dividing by zero.
        while (perRound > 0 && pages.CountPages() + perRound <= kPages) {
            for (int i = (kPages - pages.CountPages()) / perRound; i > 0; --i)
                makeRound();
        }
        // This first save puts the image in memory, so the load case has something to read even
        // when it is run alone.
        tarnvm::CResume resume;
        if (!resume.Save(kImage, *m_vm, "key", m_vm->GetResumeManager()))
            return;
        tarnvm::CReadFile reader;
        m_vm->GetResumeManager().Fetch(kImage, reader, true);
        // Copied, because the reader and its buffer end with this constructor.
        m_bytes.assign(reader.Buffer().Data(), reader.Buffer().Data() + reader.GetSize());
        std::fprintf(stderr, "resume image: %d pages, %zu bytes\n", pages.CountPages(), m_bytes.size());
    }
    // The body runs before the members are destroyed, so the main system and the set-up object
    // given to Initialize still exist while the machine is released.
    ~CHeap()
    {
        if (m_vm)
            m_vm->Release();
    }

    tarnvm::CJaffaVM* Machine() { return m_bytes.empty() ? nullptr : m_vm; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    benchvm::CScriptFolder m_folder;
    testsupport::CFakeMainSystem m_mainSystem;
    benchvm::CNoSetUp m_setUp;
    tarnvm::CJaffaVM* m_vm = nullptr;
    std::vector<std::uint8_t> m_bytes;
};

// Built on the first call and shared by all the cases, however often the benchmark library calls
// them.
CHeap& Heap()
{
    static CHeap heap;
    return heap;
}

// Returns an empty vector on failure. That is unambiguous, as a zlib stream has a header and a
// checksum even for empty input.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(bytes.size())));
    // Goes in as the room available and comes back as the bytes written, to which out is then cut.
    uLongf size = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 1) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Saves or loads the heap's image in memory, once per iteration.
template <bool kLoad>
void RunResume(benchmark::State& state)
{
    // Fetched ahead of the loop, so that building the heap is not timed.
    tarnvm::CJaffaVM* vm = Heap().Machine();
    if (!vm) {
        state.SkipWithError("no heap");
        return;
    }
    for (auto _ : state) {
        tarnvm::CResume resume;
        const bool done = kLoad ? resume.Load(kImage, *vm, "key", vm->GetResumeManager())
                                : resume.Save(kImage, *vm, "key", vm->GetResumeManager());
        if (!done)
            state.SkipWithError("the image did not go through");
    }
    // Counts the size of the image in Bytes(), not its deflated size, as both references do; the
    // throughput figures can then be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Heap().Bytes().size()));
}

void Save_reference(benchmark::State& state)
{
    const auto& bytes = Heap().Bytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> out = Deflate(bytes);
        if (out.empty())
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void Load_reference(benchmark::State& state)
{
    const auto& bytes = Heap().Bytes();
    // Deflated once, outside the loop, so that only inflating is timed.
    const std::vector<std::uint8_t> deflated = Deflate(bytes);
    for (auto _ : state) {
        // new[] leaves the bytes uninitialised, whereas a vector would add the cost of zeroing
        // them to the timing.
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[bytes.size()]);
        // uncompress overwrites size, so it is set afresh for each iteration.
        uLongf size = static_cast<uLongf>(bytes.size());
        if (uncompress(out.get(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(RunResume<false>)->Name("ResumeSave100kPages/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(Save_reference)->Name("ResumeSave100kPages/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RunResume<true>)->Name("ResumeLoad100kPages/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(Load_reference)->Name("ResumeLoad100kPages/reference")->Unit(benchmark::kMillisecond);
