#pragma once

#include "foundation/common/UninitializedAllocator.h"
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
        m_heldLeft -= Hold(sprite, m_sprites.size() < UINT32_MAX ? std::uint32_t(m_sprites.size()) : UINT32_MAX,
                           m_held.data(), m_held.size());
        m_sprites.push_back(sprite);
    }
    // Appends, as Append does, what pick(i) gives for each i below count:
    // a sprite or null for none. The room for all of them is made once,
    // and the list's ends are kept at hand while they are appended: a text
    // appends its glyphs' sprites every frame, one run of them after
    // another.
    template <class Pick>
    void AppendEach(std::size_t count, Pick pick)
    {
        MakeCopies();
        const std::size_t start = m_sprites.size();
        if (count == 0 || start + count >= UINT32_MAX) {
            for (std::size_t i = 0; i < count; ++i)
                Append(pick(i));
            return;
        }
        m_sprites.resize(start + count);
        CSprite** const out = m_sprites.data();
        CSprite** const held = m_held.data();
        const std::size_t heldCount = m_held.size();
        // Below UINT32_MAX throughout, as a place.
        std::size_t end = start;
        std::size_t taken = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (CSprite* sprite = pick(i)) {
                taken += Hold(sprite, std::uint32_t(end), held, heldCount);
                out[end++] = sprite;
            }
        }
        m_heldLeft -= taken;
        m_sprites.resize(end);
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
    using SpriteVector = std::vector<CSprite*, common::CUninitializedAllocator<CSprite*>>;

    // Puts the sprite at index: takes over the reference the list holds
    // from before Refill (m_held, passed in so that a walk reads its ends
    // once) when it is still there at the place the sprite had (the index
    // of another list's place finds another sprite or none), or else adds
    // one. Tells whether it took one over.
    static bool Hold(CSprite* sprite, std::uint32_t index, CSprite** held, std::size_t heldCount)
    {
        const std::uint32_t was = sprite->m_listIndex;
        sprite->m_listIndex = index;
        // Most sprites of a frame were in the frame before.
        if (was < heldCount && held[was] == sprite) [[likely]] {
            held[was] = nullptr;
            return true;
        }
        sprite->AddRef();
        return false;
    }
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
    SpriteVector m_sprites;
    // Between Refill and EndRefill: the sprites of before, at their old
    // places, whose references the list still holds (null where an Append
    // took one over).
    SpriteVector m_held;
    // How many of them the list holds still.
    std::size_t m_heldLeft = 0;
    // Emptied copies waiting for CopyFrom (see Recycle).
    SpriteVector m_spares;
    // What the last CopyFrom took; the sprites are its copies unless
    // m_copiesPending.
    CSpriteSnapshot m_snapshot;
    bool m_copiesPending = false;
};

} // namespace ririduri
