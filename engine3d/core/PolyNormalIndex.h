#pragma once

#include "engine3d/core/PolyRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sealengine {

// Finds a model's equal normal records without searching the list. Records
// are chained by vertex, since the corners of one vertex are the only ones
// that can be equal and a model's faces visit their vertices in nearly
// ascending order; a vertex with more records than a short chain holds, or
// a record whose vertex lies outside the reserved range, goes to an
// open-addressed table, so that no file makes a lookup walk a long list.
// The list never holds two equal records, so the index found is the one a
// search from the start would find.
class CPolyNormalIndex {
public:
    // Empties the index for a model of the given vertex count whose
    // records will likely not pass the expected count.
    void Reset(std::size_t vertexCount, std::size_t expectedRecords = 0);
    // Indexes the records of normals again, keeping their positions, after
    // Release: a built model drops its index until its records change.
    void Rebuild(std::vector<SPolyNormal>& normals, std::size_t vertexCount);
    void Release() { *this = CPolyNormalIndex(); }
    bool IsReleased() const { return m_chainHeads.empty() && m_slots.empty(); }
    // The position of the record equal to normal in normals; appended to
    // normals when there is none. normals holds what this index was given.
    std::int32_t Share(std::vector<SPolyNormal>& normals, const SPolyNormal& normal);

private:
    static constexpr int kChainLength = 16;

    std::int32_t Append(std::vector<SPolyNormal>& normals, const SPolyNormal& normal, std::int32_t next);
    std::int32_t ShareInTable(std::vector<SPolyNormal>& normals, const SPolyNormal& normal);
    void Rehash(const std::vector<SPolyNormal>& normals, std::size_t slots);

    // Per vertex: its last record, -1 for none; per record: the vertex's
    // record before it.
    std::vector<std::int32_t> m_chainHeads;
    std::vector<std::int32_t> m_chainNext;
    // The records outside the chains by hash (-1 free).
    std::vector<std::int32_t> m_slots;
    std::size_t m_tableCount = 0;
};

} // namespace sealengine
