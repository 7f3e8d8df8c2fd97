/*
 * Maps names to numbers in a power-of-two table with linear probing, starting from the low bits of
 * a 32-bit hash. Inserting makes room first and then probes; looking up hashes and probes the same
 * way, and growing re-enters the entries by their kept hashes. A forgotten name keeps its slot
 * with -1 as its number, so the runs of probed slots stay unbroken.
 */
#include "vm/tarnvm/NameIndex.h"

#include <cstring>

namespace tarnvm {

namespace nameindex {
namespace {

// A word at a time: names are short, and a load hashes each once.
std::uint32_t HashName(std::string_view name)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const char* p = name.data();
    std::size_t left = name.size();
    std::uint64_t h = left * kMultiplier;
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
        p += 8;
        left -= 8;
    }
    // The last bytes in at most two loads: copied byte by byte into a
    // word, they would be read back before the stores could reach it.
    if (left > 0) {
        std::uint64_t word = 0;
        if (name.size() >= 8) {
            // Reloads the last 8 bytes of the name and shifts out those already hashed. With 11
            // bytes, 3 are left: the load starts 5 bytes back and, on a little-endian machine, the
            // shift by 40 bits drops those 5.
            std::memcpy(&word, p + left - 8, 8);
            word >>= 8 * (8 - left);
        } else if (left >= 4) {
            // Four to seven bytes: the two loads may overlap, so 5 bytes are read as 0 to 3 and 1
            // to 4.
            std::uint32_t low = 0, high = 0;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + left - 4, 4);
            word = low | static_cast<std::uint64_t>(high) << 32;
        } else {
            const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
            // One to three bytes: first, middle and last, which may coincide. "a", "aa" and "aaa"
            // all pack into the same word; the length seeded into h keeps them apart.
            word = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
        }
        h = (h ^ word) * kMultiplier;
    }
    h ^= h >> 32;
    h *= kMultiplier;
    return static_cast<std::uint32_t>(h >> 32);
}

// At most three quarters full with `count` names.
bool Holds(std::size_t capacity, std::size_t count)
{
    // A capacity of 16 holds 12 names, and an empty table holds none.
    return count <= capacity / 4 * 3;
}

} // namespace
} // namespace nameindex

void CNameIndex::Clear()
{
    m_entries.clear();
    m_count = 0;
}

void CNameIndex::Reserve(std::size_t count)
{
    if (nameindex::Holds(m_entries.size(), count))
        return;
    std::size_t capacity = 16;
    // Thirteen names pass the 12 that 16 slots take, so the capacity becomes 32, which takes 24.
    while (capacity / 4 * 3 < count)
        capacity *= 2;
    Grow(capacity);
}

void CNameIndex::Grow(std::size_t capacity)
{
    std::vector<SEntry> old(capacity);
    old.swap(m_entries);
    for (const SEntry& entry : old) {
        // The kept hash places the entry under the new mask without hashing its text again.
        if (entry.used)
            m_entries[SlotOf({entry.text, entry.length}, entry.hash)] = entry;
    }
}

std::size_t CNameIndex::SlotOf(std::string_view name, std::uint32_t hash) const
{
    // Needs a table that is not empty. The mask wraps the probe, so in 16 slots a hash ending in
    // 0xF tries slot 15 and then 0. The loop ends because at least a quarter of the slots stay
    // free.
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const SEntry& entry = m_entries[i];
        if (!entry.used || (entry.hash == hash && entry.length == name.size() &&
                            std::memcmp(entry.text, name.data(), name.size()) == 0))
            return i;
    }
}

bool CNameIndex::Insert(std::string_view name, std::int32_t number)
{
    if (name.size() > UINT32_MAX)
        return false;
    if (!nameindex::Holds(m_entries.size(), m_count + 1))
        Reserve(m_count + 1);
    return InsertHashed(name, nameindex::HashName(name), number);
}

std::uint32_t CNameIndex::Hash(std::string_view name)
{
    return nameindex::HashName(name);
}

void CNameIndex::InsertAll(std::span<const std::string_view> names, bool forgetRepeated)
{
    std::vector<std::uint32_t> hashes(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        hashes[i] = nameindex::HashName(names[i]);
    InsertAll(names, hashes, forgetRepeated);
}

void CNameIndex::InsertAll(std::span<const std::string_view> names, std::span<const std::uint32_t> hashes,
                           bool forgetRepeated)
{
    // All the room is made up front: growing inside the loop would leave the mask and the
    // prefetched slots out of date.
    Reserve(m_count + names.size());
    // Far enough ahead for a slot to arrive before its turn.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + kAhead < names.size())
            __builtin_prefetch(&m_entries[hashes[i + kAhead] & mask], 1);
        const std::string_view name = names[i];
        // A repeated name still uses up its number: in a fresh index, a, b, a, c give b 1 and c 3,
        // while a stays 0, or becomes -1 with forgetRepeated.
        const bool entered = name.size() <= UINT32_MAX && InsertHashed(name, hashes[i], static_cast<std::int32_t>(i));
        if (!entered && forgetRepeated)
            Forget(name);
    }
}

bool CNameIndex::InsertHashed(std::string_view name, std::uint32_t hash, std::int32_t number)
{
    SEntry& entry = m_entries[SlotOf(name, hash)];
    if (entry.used)
        return false;
    entry = {name.data(), static_cast<std::uint32_t>(name.size()), hash, number, true};
    ++m_count;
    return true;
}

const CNameIndex::SEntry* CNameIndex::Lookup(std::string_view name) const
{
    if (m_entries.empty() || name.size() > UINT32_MAX)
        return nullptr;
    const SEntry& entry = m_entries[SlotOf(name, nameindex::HashName(name))];
    return entry.used ? &entry : nullptr;
}

void CNameIndex::Forget(std::string_view name)
{
    // The entry stays used. Freeing it would cut off names that were placed further along the same
    // run, and a later Insert of this name is still refused.
    if (const SEntry* entry = Lookup(name))
        m_entries[static_cast<std::size_t>(entry - m_entries.data())].number = -1;
}

std::int32_t CNameIndex::Find(std::string_view name) const
{
    const SEntry* entry = Lookup(name);
    return entry ? entry->number : -1;
}

} // namespace tarnvm
