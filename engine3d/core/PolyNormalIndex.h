#pragma once

#include "engine3d/core/PolyRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sealengine {

// Finds a model's equal normal records without searching the list. Only
// the records of one vertex can be equal, so a vertex that a single corner
// uses needs no index at all: its record is appended, and in a model that
// keeps a vertex per corner nothing is indexed. The records of a vertex
// that several corners use are chained by vertex, since a model's faces
// visit their vertices in nearly ascending order; a vertex with more
// records than a short chain holds, a vertex nobody noted and every record
// beyond the room go to an open-addressed table, so that no file makes a
// lookup walk a long list. The list never holds two equal records, so the
// index found is the one a search from the start would find.
class CPolyNormalIndex {
public:
    // Empties the index for a model of the given vertex count, with room
    // for the given number of chained records.
    void Reset(std::size_t vertexCount, std::size_t room);
    // Before any Share: one call for each corner whose record will be
    // shared, with its vertex. A vertex noted once promises that exactly one
    // record of it will be shared.
    void NoteCorner(std::int32_t vertex)
    {
        const auto at = static_cast<std::size_t>(static_cast<std::uint32_t>(vertex));
        if (at < m_uses.size() && m_uses[at] != kSeveral && ++m_uses[at] == kSeveral)
            m_chainHeads[at] = -1;
    }
    // Indexes the records of normals, keeping their positions, with room
    // for extra records of their vertices after them: a built model keeps
    // no index until its records change.
    void Rebuild(std::vector<SPolyNormal>& normals, std::size_t vertexCount, std::size_t extra);
    // The position of the record equal to normal in normals; appended to
    // normals when there is none. normals holds what this index was given.
    std::int32_t Share(std::vector<SPolyNormal>& normals, const SPolyNormal& normal);

private:
    static constexpr int kChainLength = 16;
    // A vertex's corners as noted: none, one, or several.
    static constexpr std::uint8_t kNone = 0;
    static constexpr std::uint8_t kOne = 1;
    static constexpr std::uint8_t kSeveral = 2;

    std::int32_t Append(std::vector<SPolyNormal>& normals, const SPolyNormal& normal);
    std::int32_t ShareInTable(std::vector<SPolyNormal>& normals, const SPolyNormal& normal);
    void Rehash(const std::vector<SPolyNormal>& normals, std::size_t slots);

    // Per vertex: its corners as noted.
    std::vector<std::uint8_t> m_uses;
    // Per vertex of several corners: its last record, -1 for none; per
    // chained record: the vertex's record before it. Written only there,
    // so that the room of a model without shared vertices stays untouched.
    std::unique_ptr<std::int32_t[]> m_chainHeads;
    std::unique_ptr<std::int32_t[]> m_chainNext;
    std::size_t m_room = 0;
    // The records outside the chains by hash (-1 free).
    std::vector<std::int32_t> m_slots;
    std::size_t m_tableCount = 0;
};

} // namespace sealengine
