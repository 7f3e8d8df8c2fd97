#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IGraph;
class ISurfaceFactory;

namespace sealengine {

// How a surface's own texture coordinates map into its atlas page:
// u' = u * scaleU + offsetU, v' = v * scaleV + offsetV.
struct SAtlasUVTransform {
    float scaleU = 1.0f;
    float offsetU = 0.0f;
    float scaleV = 1.0f;
    float offsetV = 0.0f;
};

// One atlas page: surfaces of one kind (colour, alpha or both) in square-ish
// cells made by halving free cells, each surface in its cell's top-left
// corner.
class CTextureAtlasPage {
public:
    explicit CTextureAtlasPage(const common::CSize& size);

    // False when the surface is of another kind than the page's, is held
    // already, or finds no cell.
    bool Add(ISurface* surface);
    // Takes the narrowest, then lowest, free cell that holds w x h and
    // halves it while the halves still hold it; false for a size above
    // half the page in either direction or when no cell is large enough.
    bool FindCell(const common::CSize& size, common::CRect& cell);
    // Shrinks the page to the powers of two its cells reach and forgets the
    // free cells: no surface is added afterwards.
    void Finish();
    bool Contains(ISurface* surface) const;
    bool GetUVTransform(ISurface* surface, SAtlasUVTransform& transform) const;
    // A new surface of the page's size and kind, zero where no surface
    // lies; null when the factory makes none.
    ISurface* ComposeSurface(ISurfaceFactory* factory, IGraph* graph) const;

    const common::CSize& GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const common::CRect* FindPlacement(ISurface* surface) const;

private:
    // The page belongs to the model build that made it: its references
    // need no lock.
    struct SEntry {
        common::CCountedRef<ISurface> surface;
        common::CRect cell;
    };

    common::CSize m_size;
    bool m_hasColour = false;
    bool m_hasAlpha = false;
    std::vector<common::CRect> m_freeCells;
    std::vector<SEntry> m_entries;
    // The slot of the surface's entry, or of the free slot where it would
    // go.
    std::size_t FindSlot(ISurface* surface) const;
    void Rehash(std::size_t slots);

    // Entry positions by surface, open-addressed (-1 free): a model of many
    // meshes asks in constant time, and an added surface costs no
    // allocation of its own.
    std::vector<std::int32_t> m_slots;
};

} // namespace sealengine
