#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/GraphEngine.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/ririduri/SpriteSnapshot.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ririduri {

// The sprites of one frame in drawing order (never sorted), one reference
// each, with the vertex buffers they are written into: five buffers used in
// turn, so the buffer written in a frame is not one of the four before.
class CDrawSpriteList {
public:
    static constexpr int kPoolSize = 5;

    CDrawSpriteList() = default;
    virtual ~CDrawSpriteList();
    CDrawSpriteList(const CDrawSpriteList&) = delete;
    CDrawSpriteList& operator=(const CDrawSpriteList&) = delete;

    // Adds a reference, or takes over the one the list still holds from
    // before Refill. Inline: every listed sprite of every frame comes here.
    void Append(CSprite* sprite)
    {
        if (!sprite)
            return;
        MakeCopies();
        // The place the sprite had here, when the list still holds it
        // there; the index of another list's place finds another sprite
        // or none.
        const std::uint32_t was = sprite->m_listIndex;
        if (was < m_held.size() && m_held[was] == sprite)
            m_held[was] = nullptr;
        else
            sprite->AddRef();
        sprite->m_listIndex = m_sprites.size() < UINT32_MAX ? std::uint32_t(m_sprites.size()) : UINT32_MAX;
        m_sprites.push_back(sprite);
    }
    // Releases every sprite.
    void Clear();
    // Empties the list for the next frame's sprites like Clear, but holds
    // the sprites it had until EndRefill: one appended again takes over
    // the reference the list holds already. Most sprites of a frame were
    // in the frame before, and their counts are not touched (an atomic
    // operation each, twice a sprite a frame).
    void Refill();
    // Releases the sprites of before Refill that were not appended again.
    void EndRefill();
    // Empties the list like Clear, but keeps the copies only it holds (each
    // holding nothing) for the next copies to rewrite.
    void Recycle();
    // This list becomes copies of the other's sprites (their own textures,
    // made at the next prepare). The state is taken now; the copies are
    // made (or rewritten) when they are first needed: most frames' copies
    // are replaced by the next frame's unseen.
    void CopyFrom(CDrawSpriteList& other);
    // The same, from the state another list's prepare took (the taken
    // snapshot gets this list's old one to rewrite next time).
    void CopyFrom(CSpriteSnapshot& taken);
    void ReleaseDrawPlugins();
    void ReleaseVertexBuffers();

    // Textures for changed sprites (and their masks) and the vertices of
    // every textured sprite, into the next pooled buffer; with take, the
    // state of every sprite too, while it is at hand.
    bool Prepare(const common::CRect& view, IGraphEngine* engine, CSpriteSnapshot* take = nullptr);
    // One draw per run of neighbouring sprites of equal state; draw
    // plug-ins in between draw themselves.
    bool Draw(IGraphEngine* engine);

    std::size_t GetCount() const { return m_copiesPending ? m_snapshot.GetCount() : m_sprites.size(); }
    CSprite* GetSprite(std::size_t index)
    {
        MakeCopies();
        return m_sprites[index];
    }
    IVertexBuffer* GetCurrentBuffer() const { return m_current; }
    const common::CRect& GetView() const { return m_view; }

private:
    // The copies of the state the last CopyFrom took, when not made yet.
    void MakeCopies()
    {
        if (m_copiesPending)
            RewriteCopies();
    }
    void RewriteCopies();
    bool NextVertexBuffer(IGraphEngine* engine);
    bool ReserveVertices();
    bool FillVertices(IGraphEngine* engine, CSpriteSnapshot::SEntries take);
    bool FlushBatch(IGraphEngine* engine, CSprite* head, int count, std::optional<SSpriteDrawSetup>& last);
    void ReleaseSpares();

    std::vector<IVertexBuffer*> m_pool;
    // The pool's buffer of this frame; the pool holds it.
    IVertexBuffer* m_current = nullptr;
    common::CRect m_view;
    std::vector<CSprite*> m_sprites;
    // Between Refill and EndRefill: the sprites of before, at their old
    // places, whose references the list still holds (null where an Append
    // took one over).
    std::vector<CSprite*> m_held;
    // Emptied copies waiting for CopyFrom (see Recycle).
    std::vector<CSprite*> m_spares;
    // What the last CopyFrom took; the sprites are its copies unless
    // m_copiesPending.
    CSpriteSnapshot m_snapshot;
    bool m_copiesPending = false;
};

} // namespace ririduri
