// Reading one entry by name from an archive of 100,000 entries: the lookup
// in the table, opening the archive file, one read of exactly the entry and
// closing it again, against a bare pread of the same bytes from a file kept
// open (the least any reader could do).
#include "data/obkfactory/OBKFile.h"
#include "foundation/common/Memory.h"
#include "foundation/host/ProcessGlobals.h"
#include "platform/HostPath.h"
#include "tools/pack/OBKWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kEntryCount = 100000;

struct SEntry {
    std::string name;
    std::uint32_t offset; // in the archive file
    std::uint32_t size;
};

// One archive for the whole run, written to a temporary game folder that is
// removed at exit; the entries are visited in a shuffled order.
class CBenchArchive {
public:
    CBenchArchive()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/merel-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        host::SetStartFolder(platform::ToEnginePath(m_folder));

        std::vector<obkpack::SPackEntry> entries(kEntryCount);
        std::mt19937 random(12345);
        std::uint64_t dataSize = 0;
        for (int i = 0; i < kEntryCount; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "CG\\Scene%03d\\Image%06d.png", i % 500, i);
            obkpack::SPackEntry& entry = entries[static_cast<std::size_t>(i)];
            entry.name = name;
            entry.data.assign(64 + random() % 4033, static_cast<std::uint8_t>(i));
            dataSize += entry.data.size();
        }
        std::vector<std::uint8_t> image;
        std::string error;
        if (!obkpack::BuildOBKImage(entries, obkpack::SPackOptions(), image, error))
            std::abort();
        const std::string path = m_folder + "/Bench.obk";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

        // The writer puts the entries' data after its header, in their order.
        auto offset = static_cast<std::uint32_t>(image.size() - dataSize);
        for (const obkpack::SPackEntry& entry : entries) {
            const auto size = static_cast<std::uint32_t>(entry.data.size());
            m_entries.push_back({entry.name, offset, size});
            offset += size;
        }
        std::shuffle(m_entries.begin(), m_entries.end(), random);

        m_archive = new obkfactory::COBKFile;
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (!m_archive->AddArchive("Bench.obk") || m_archive->GetCount() != kEntryCount || m_fd < 0 || !Check())
            std::abort();
    }

    ~CBenchArchive()
    {
        ::close(m_fd);
        m_archive->Release();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    obkfactory::COBKFile& Archive() { return *m_archive; }
    const std::vector<SEntry>& Entries() const { return m_entries; }
    int Fd() const { return m_fd; }

private:
    // Both sides must read the same bytes.
    bool Check()
    {
        const SEntry& entry = m_entries.front();
        IMemory* memory = m_archive->LoadAll(entry.name.c_str());
        std::vector<std::uint8_t> direct(entry.size);
        const bool same = memory && static_cast<std::uint32_t>(memory->GetSize()) == entry.size &&
                          ::pread(m_fd, direct.data(), entry.size, entry.offset) == static_cast<ssize_t>(entry.size) &&
                          std::memcmp(direct.data(), memory->GetBuffer(), entry.size) == 0;
        if (memory)
            memory->Release();
        return same;
    }

    std::string m_folder;
    obkfactory::COBKFile* m_archive = nullptr;
    std::vector<SEntry> m_entries;
    int m_fd = -1;
};

CBenchArchive& Bench()
{
    static CBenchArchive archive;
    return archive;
}

void LookupAndLoad_merel(benchmark::State& state)
{
    CBenchArchive& bench = Bench();
    std::size_t next = 0;
    for (auto _ : state) {
        IMemory* memory = bench.Archive().LoadAll(bench.Entries()[next].name.c_str());
        benchmark::DoNotOptimize(memory->GetBuffer());
        memory->Release();
        next = (next + 1) % bench.Entries().size();
    }
}

void LookupAndLoad_reference(benchmark::State& state)
{
    CBenchArchive& bench = Bench();
    std::vector<std::uint8_t> buffer(8192);
    std::size_t next = 0;
    for (auto _ : state) {
        const SEntry& entry = bench.Entries()[next];
        if (::pread(bench.Fd(), buffer.data(), entry.size, entry.offset) != static_cast<ssize_t>(entry.size))
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
        next = (next + 1) % bench.Entries().size();
    }
}

} // namespace

BENCHMARK(LookupAndLoad_merel)->Name("LookupAndLoad/merel");
BENCHMARK(LookupAndLoad_reference)->Name("LookupAndLoad/reference");
