/*
 * Gives equal corner normals one shared position in the model's list. Reset comes first, then the
 * corner notes, then Share, which appends at once, walks the vertex's chain or probes the hash
 * table depending on the note; Rebuild does all this for a list that already exists. Chains and
 * table hold positions into the normals vector, so it must not be reordered or shortened between
 * calls.
 */
#include "engine3d/core/PolyNormalIndex.h"

#include <algorithm>
#include <bit>

namespace sealengine {

namespace {

// Bits of a float as == sees them: 0 and -0 alike.
std::uint64_t FloatBits(float value)
{
    return value == 0.0f ? 0 : std::bit_cast<std::uint32_t>(value);
}

// Mixes the same six values that operator== compares, so equal records get equal hashes. The shift
// brings high bits down because slots are picked by the low ones.
std::uint64_t HashNormal(const SPolyNormal& n)
{
    std::uint64_t hash = FloatBits(n.normal.x);
    for (std::uint64_t part : {FloatBits(n.normal.y), FloatBits(n.normal.z), std::uint64_t(std::uint32_t(n.vertexIndex)),
                               std::uint64_t(std::uint32_t(n.objectIndex)), std::uint64_t(std::uint32_t(n.subMaterialKey))}) {
        hash = (hash ^ part) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

} // namespace

void CPolyNormalIndex::Reset(std::size_t vertexCount, std::size_t room)
{
    m_uses.assign(vertexCount, kNone);
    // Left uninitialised: a head is written when its vertex becomes kSeveral, a link when its
    // record joins a chain, and neither is read earlier.
    m_chainHeads = std::make_unique_for_overwrite<std::int32_t[]>(vertexCount);
    m_chainNext = std::make_unique_for_overwrite<std::int32_t[]>(room);
    m_room = room;
    m_slots.clear();
    m_tableCount = 0;
}

void CPolyNormalIndex::Rebuild(std::vector<SPolyNormal>& normals, std::size_t vertexCount, std::size_t extra)
{
    std::vector<SPolyNormal> records;
    records.swap(normals);
    Reset(vertexCount, records.size() + extra);
    // Each vertex's further records may equal the ones it has.
    for (const SPolyNormal& record : records) {
        const auto vertex = static_cast<std::size_t>(static_cast<std::uint32_t>(record.vertexIndex));
        // A vertex with one record is marked kSeveral too, as kOne would let Share append later
        // ones without comparing. A negative vertexIndex turns into a huge unsigned value, fails
        // the range test and leaves its record to the table.
        if (vertex < vertexCount && m_uses[vertex] != kSeveral) {
            m_uses[vertex] = kSeveral;
            m_chainHeads[vertex] = -1;
        }
    }
    normals.reserve(records.size());
    // The list never holds two equal records, so each is appended where
    // it was.
    for (const SPolyNormal& record : records)
        Share(normals, record);
}

std::int32_t CPolyNormalIndex::Share(std::vector<SPolyNormal>& normals, const SPolyNormal& normal)
{
    const auto vertex = static_cast<std::size_t>(static_cast<std::uint32_t>(normal.vertexIndex));
    const std::uint8_t uses = vertex < m_uses.size() ? m_uses[vertex] : kNone;
    if (uses == kNone)
        return ShareInTable(normals, normal);
    // The only record of its vertex.
    if (uses == kOne)
        return Append(normals, normal);
    int length = 0;
    for (std::int32_t at = m_chainHeads[vertex]; at >= 0; at = m_chainNext[static_cast<std::size_t>(at)]) {
        if (normals[static_cast<std::size_t>(at)] == normal)
            return at;
        ++length;
    }
    // Once the room is used up every later record goes to the table, so a
    // chain never misses a record of its vertex that the table does not
    // hold.
    if (length >= kChainLength || normals.size() >= m_room)
        return ShareInTable(normals, normal);
    // The size test above keeps index below m_room, the length of m_chainNext.
    const std::int32_t index = Append(normals, normal);
    m_chainNext[static_cast<std::size_t>(index)] = m_chainHeads[vertex];
    m_chainHeads[vertex] = index;
    return index;
}

std::int32_t CPolyNormalIndex::Append(std::vector<SPolyNormal>& normals, const SPolyNormal& normal)
{
    const auto index = static_cast<std::int32_t>(normals.size());
    normals.push_back(normal);
    return index;
}

std::int32_t CPolyNormalIndex::ShareInTable(std::vector<SPolyNormal>& normals, const SPolyNormal& normal)
{
    // Keeps at least half the slots free, so a probe ends at a free one: 64 slots take 32 records,
    // and the call after that doubles them to 128. The mask needs these sizes to stay powers of
    // two.
    if ((m_tableCount + 1) * 2 > m_slots.size())
        Rehash(normals, std::max<std::size_t>(64, m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = HashNormal(normal) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = m_slots[slot];
        if (index < 0) {
            m_slots[slot] = Append(normals, normal);
            ++m_tableCount;
            return m_slots[slot];
        }
        if (normals[static_cast<std::size_t>(index)] == normal)
            return index;
    }
}

void CPolyNormalIndex::Rehash(const std::vector<SPolyNormal>& normals, std::size_t slots)
{
    std::vector<std::int32_t> old(slots, -1);
    old.swap(m_slots);
    const std::size_t mask = slots - 1;
    // No two records in the table are equal, so the first free slot will do without comparing. The
    // hash is computed again because slots hold positions alone.
    for (std::int32_t index : old) {
        if (index < 0)
            continue;
        std::size_t slot = HashNormal(normals[static_cast<std::size_t>(index)]) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = index;
    }
}

} // namespace sealengine
