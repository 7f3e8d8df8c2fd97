#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes shader archives that the graph engine's archive reader reads, and
// makes the variant sources our pipelines' templates expand to.
namespace slkpack {

struct SSlkEntry {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
    bool compress = true;
};

// Entries in the given order, their data right after the table.
std::vector<std::uint8_t> BuildSlkImage(const std::vector<SSlkEntry>& entries);

// One raw table entry, for tests that write damaged archives by hand.
struct SSlkRawEntry {
    std::uint32_t kind = 0;
    std::uint32_t offset = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t id = 0;
};
// Header, the given table size, count and entries, then data as it stands.
std::vector<std::uint8_t> BuildRawSlkImage(std::int32_t tableSize, std::int32_t count,
                                           const std::vector<SSlkRawEntry>& entries,
                                           const std::vector<std::uint8_t>& data);

// The source of variant key of a template: the language version line, the
// key as KEY, then the template.
std::string MakeVariantSource(const std::string& templateText, std::uint32_t key);

} // namespace slkpack
