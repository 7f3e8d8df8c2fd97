#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnvm {

// Names of a loaded program to their numbers, in one open-addressed table
// (a load adds tens of thousands, so none takes a node of its own). The
// keys view texts that must outlive the index.
class CNameIndex {
public:
    void Clear();
    // Room for `count` names without growing.
    void Reserve(std::size_t count);
    // False, the index unchanged, when the name is there already.
    bool Insert(std::string_view name, std::int32_t number);
    // Each name numbered by its place, from 0, as Insert would enter them
    // one after another; with forgetRepeated, a name met twice is then
    // forgotten, as Forget does. A load enters tens of thousands at once:
    // each name's slot is fetched from memory while those before it go in.
    void InsertAll(std::span<const std::string_view> names, bool forgetRepeated);
    // As above, given the Hash of each name, one for each, taken while the
    // name was at hand: the names' texts are then not read again.
    void InsertAll(std::span<const std::string_view> names, std::span<const std::uint32_t> hashes,
                   bool forgetRepeated);
    static std::uint32_t Hash(std::string_view name);
    // The name finds nothing from now on (a name several records share).
    void Forget(std::string_view name);
    // -1 when the name is not there.
    std::int32_t Find(std::string_view name) const;

private:
    struct SEntry {
        const char* text = nullptr;
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
        std::int32_t number = -1;
        bool used = false;
    };

    // The entry of the name, or the free one where it would go; the table
    // is never full.
    std::size_t SlotOf(std::string_view name, std::uint32_t hash) const;
    // Insert with the name's hash; the room is there.
    bool InsertHashed(std::string_view name, std::uint32_t hash, std::int32_t number);
    // The name's entry, or null.
    const SEntry* Lookup(std::string_view name) const;
    void Grow(std::size_t capacity);

    std::vector<SEntry> m_entries; // a power of two in size, or empty
    std::size_t m_count = 0;
};

} // namespace tarnvm
