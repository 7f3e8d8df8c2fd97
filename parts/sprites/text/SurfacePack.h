#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace partsengine {

// Copies the surface into the pack with its top left at (x + 1, y + 1) and
// repeats its edge pixels into the one-pixel border around it, so that
// filtering at a glyph's edge never reads a neighbour.
void CopyPadded(ISurface* pack, int x, int y, ISurface* surface);

// A rectangle of a pack: a free leaf, a leaf holding one surface (exactly
// that surface's size plus a one-pixel border on every side, the surface
// itself at (x + 1, y + 1)), or an inner node split into two children.
class CSurfacePackNode : public common::CRect {
public:
    CSurfacePackNode(int x, int y, int width, int height) : common::CRect(x, y, width, height) {}
    virtual ~CSurfacePackNode();
    CSurfacePackNode(const CSurfacePackNode&) = delete;
    CSurfacePackNode& operator=(const CSurfacePackNode&) = delete;

    // Places the surface in the first free leaf, depth first, that is large
    // enough for it with its border.
    bool Insert(ISurface* surface);
    // Holds the surface here when the node is its padded size, else splits
    // along the larger leftover and places it in the first child.
    void Place(ISurface* surface);
    // Copies every held surface into the pack (CopyPadded).
    void CopyInto(ISurface* pack) const;
    // Grows right and bottom to the far edges of the nodes that hold.
    void GetUsedExtent(int& right, int& bottom) const;
    // Where the very surface (the same object) lies in the pack.
    bool Find(ISurface* surface, common::CPoint& position) const;
    // Every held surface with its position, depth first.
    void ForEachHeld(const std::function<void(ISurface*, const common::CPoint&)>& visit) const;
    // Neither a surface nor children.
    bool IsEmpty() const { return !m_surface && !m_first; }

private:
    ISurface* m_surface = nullptr;
    std::unique_ptr<CSurfacePackNode> m_first;
    std::unique_ptr<CSurfacePackNode> m_second;
};

// One square of packed surfaces, all with alpha or all without; trimmed to
// what is used when finished.
class CSurfacePack {
public:
    explicit CSurfacePack(int packSize) : m_packSize(packSize) {}
    virtual ~CSurfacePack();
    CSurfacePack(const CSurfacePack&) = delete;
    CSurfacePack& operator=(const CSurfacePack&) = delete;

    bool Add(ISurface* surface);
    // Makes the pack surface and copies the held surfaces in; an empty pack
    // succeeds without a surface.
    bool Finish(ISurfaceFactory* factory);

    // Null until finished (and for an empty pack); not counted for the
    // caller.
    ISurface* GetSurface() const { return m_surface; }
    bool Find(ISurface* surface, common::CPoint& position) const;
    void ForEachHeld(const std::function<void(ISurface*, const common::CPoint&)>& visit) const;

private:
    int m_packSize;
    std::unique_ptr<CSurfacePackNode> m_root;
    bool m_hasAlpha = false;
    ISurface* m_surface = nullptr;
};

// Gathers many small surfaces (a run's glyphs) into a few shared ones.
class CSurfacePackList {
public:
    explicit CSurfacePackList(int packSize) : m_packSize(packSize) {}
    virtual ~CSurfacePackList() = default;
    CSurfacePackList(const CSurfacePackList&) = delete;
    CSurfacePackList& operator=(const CSurfacePackList&) = delete;

    // Largest first, then every pack finished; false when a surface fits no
    // pack or a pack surface cannot be made.
    bool Build(const std::vector<ISurface*>& surfaces, ISurfaceFactory* factory);
    bool Add(ISurface* surface);

    const std::vector<std::unique_ptr<CSurfacePack>>& GetPacks() const { return m_packs; }
    // After a build: the pack that holds the surface and where; null when
    // none does.
    CSurfacePack* Find(ISurface* surface, common::CPoint& position) const;

private:
    struct SPlace {
        CSurfacePack* pack;
        common::CPoint position;
    };

    int m_packSize;
    std::vector<std::unique_ptr<CSurfacePack>> m_packs;
    // Filled as the build finishes each pack, so that a run's glyphs find
    // their places without walking the trees.
    std::unordered_map<ISurface*, SPlace> m_places;
};

} // namespace partsengine
