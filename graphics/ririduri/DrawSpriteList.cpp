#include "graphics/ririduri/DrawSpriteList.h"

#include "graphics/ririduri/SpriteDrawing.h"

#include <algorithm>

namespace ririduri {

namespace {
// Clip position, texture coordinates, w.
constexpr int kSpriteCodes[] = {1, 6, 7};
constexpr int kVerticesPerSprite = 6;
} // namespace

CDrawSpriteList::~CDrawSpriteList()
{
    ReleaseVertexBuffers();
    Clear();
}

void CDrawSpriteList::Refill()
{
    EndRefill();
    // Pending copies have emptied the list already.
    m_held.swap(m_sprites);
    m_heldLeft = m_held.size();
    // As Clear empties the list.
    ReleaseSpares();
    m_snapshot.Clear();
    m_copiesPending = false;
}

void CDrawSpriteList::EndRefill()
{
    // Most frames every sprite was appended again: the walk ends with the
    // last one that was not.
    for (std::size_t i = 0; m_heldLeft > 0 && i < m_held.size(); ++i) {
        if (CSprite* sprite = m_held[i]) {
            --m_heldLeft;
            sprite->Release();
        }
    }
    m_held.clear();
    m_heldLeft = 0;
}

void CDrawSpriteList::Clear()
{
    EndRefill();
    SpriteVector sprites = std::move(m_sprites);
    m_sprites.clear();
    for (CSprite* sprite : sprites)
        sprite->Release();
    // The room is kept for the next frame's sprites: the parts engine
    // empties the list every frame and appends them one by one.
    sprites.clear();
    if (m_sprites.empty())
        m_sprites.swap(sprites);
    ReleaseSpares();
    m_snapshot.Clear();
    m_copiesPending = false;
}

void CDrawSpriteList::ReleaseSpares()
{
    SpriteVector spares = std::move(m_spares);
    m_spares.clear();
    for (CSprite* spare : spares)
        spare->Release();
    // Kept for the next Recycle.
    m_spares.swap(spares);
    m_spares.clear();
}

void CDrawSpriteList::Recycle()
{
    // The list is empty afterwards. Its copies wait to be rewritten by the
    // next copies made, holding nothing meanwhile: that may be frames or
    // minutes away. A copy somebody else holds is left to them.
    m_copiesPending = false;
    for (CSprite* sprite : m_sprites) {
        if (sprite->GetReferenceCount() == 1) {
            sprite->DropReferences();
            m_spares.push_back(sprite);
        } else {
            sprite->Release();
        }
    }
    m_sprites.clear();
}

void CDrawSpriteList::CopyFrom(CDrawSpriteList& other)
{
    if (&other == this)
        return;
    other.MakeCopies();
    Recycle();
    m_snapshot.Take(other.m_sprites.data(), other.m_sprites.size());
    m_copiesPending = true;
}

void CDrawSpriteList::CopyFrom(CSpriteSnapshot& taken)
{
    Recycle();
    m_snapshot.Swap(taken);
    m_copiesPending = true;
}

void CDrawSpriteList::RewriteCopies()
{
    // Rewriting the copies of an earlier frame spares an allocation each.
    m_copiesPending = false;
    m_sprites.swap(m_spares);
    const std::size_t count = m_snapshot.GetCount();
    for (std::size_t i = count; i < m_sprites.size(); ++i)
        m_sprites[i]->Release();
    m_sprites.resize(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        CSprite*& copy = m_sprites[i];
        const SSpriteState& state = m_snapshot.GetState(i);
        const SSpriteHeld& held = m_snapshot.GetHeld(i);
        if (copy && copy->GetReferenceCount() == 1) {
            copy->CopyFrom(state, held);
            continue;
        }
        if (copy)
            copy->Release();
        copy = new CSprite(state, held);
    }
}

void CDrawSpriteList::ReleaseDrawPlugins()
{
    MakeCopies();
    for (CSprite* sprite : m_sprites)
        sprite->ReleaseDrawPlugin();
}

void CDrawSpriteList::ReleaseVertexBuffers()
{
    for (IVertexBuffer* buffer : m_pool)
        buffer->Release();
    m_pool.clear();
    m_current = nullptr;
}

bool CDrawSpriteList::Prepare(const common::CRect& view, IGraphEngine* engine, CSpriteSnapshot* take)
{
    EndRefill();
    MakeCopies();
    m_view = view;
    if (!NextVertexBuffer(engine) || !ReserveVertices())
        return false;
    return FillVertices(engine,
                        take ? take->Begin(m_sprites.size()) : CSpriteSnapshot::SEntries{nullptr, nullptr, false});
}

bool CDrawSpriteList::NextVertexBuffer(IGraphEngine* engine)
{
    if (!engine)
        return false;
    if (m_pool.empty()) {
        for (int i = 0; i < kPoolSize; ++i) {
            IVertexBuffer* buffer = engine->CreateVertexBuffer();
            if (!buffer)
                return false;
            m_pool.push_back(buffer);
        }
    }
    m_current = m_pool.front();
    std::rotate(m_pool.begin(), m_pool.begin() + 1, m_pool.end());
    return true;
}

bool CDrawSpriteList::ReserveVertices()
{
    if (m_sprites.empty())
        return true;
    // Past this the vertex count no longer fits an int.
    if (m_sprites.size() > std::size_t(0x7FFFFFFF / kVerticesPerSprite))
        return false;
    const int needed = static_cast<int>(m_sprites.size()) * kVerticesPerSprite;
    if (m_current->IsCreated() && m_current->GetVertexCount() >= needed)
        return true;
    return m_current->Create(needed, kSpriteCodes, 3, true);
}

bool CDrawSpriteList::FillVertices(IGraphEngine* engine, CSpriteSnapshot::SEntries take)
{
    if (m_sprites.empty())
        return true;
    auto* vertices = static_cast<SSpriteVertex*>(m_current->Map());
    if (!vertices)
        return false;
    // Each sprite (and its mask) gets its texture right before its
    // vertices are written: one walk over the list instead of two.
    int index = 0;
    const SViewToClip toClip(m_view);
    CSpriteVertexWriter writer{toClip};
    // Most sprites keep their textures from frame to frame: the test of
    // that is inline, the making is not. A sprite whose texture waits until
    // it is seen, outside the view, makes none and draws nothing.
    const auto prepare = [engine, &toClip](CSprite* sprite) {
        return !sprite->TextureOutOfDate() || (sprite->textureWhenSeen && sprite->ShowsNothingIn(toClip)) ||
               sprite->PrepareTexture(engine);
    };
    bool prepared = true;
    for (CSprite* sprite : m_sprites) {
        if (!prepare(sprite) || (sprite->GetMask() && !prepare(sprite->GetMask()))) {
            prepared = false;
            break;
        }
        writer.Write(*sprite, vertices, index);
        if (take.state)
            sprite->CopyTo(*take.state++, *take.held++, take.streamed);
    }
    spritedrawing::EndStream();
    return m_current->Unmap() && prepared;
}

bool CDrawSpriteList::FlushBatch(IGraphEngine* engine, CSprite* head, int count,
                                 std::optional<SSpriteDrawSetup>& last)
{
    if (!head->SetupBatch(engine, m_view, last))
        return false;
    return m_current->DrawTriangles(head->GetFirstVertex(), 2 * count);
}

bool CDrawSpriteList::Draw(IGraphEngine* engine)
{
    MakeCopies();
    if (!m_current || !m_current->IsFilled())
        return true;
    if (!m_current->Bind())
        return false;
    // One draw per run of neighbours that draw like its first sprite, the
    // head; a draw plug-in draws itself in between. Batches in a row bind
    // nothing but textures and draw, so a batch whose draw equals the one
    // before it only binds its textures; a plug-in may bind anything.
    std::optional<SSpriteDrawSetup> last;
    CSprite* const* sprites = m_sprites.data();
    const std::size_t count = m_sprites.size();
    for (std::size_t i = 0; i < count;) {
        CSprite* head = sprites[i];
        if (IDrawD3DPlugin* plugin = head->GetDrawPlugin()) {
            last.reset();
            if (!plugin->Draw() || !m_current->Bind())
                return false;
            ++i;
            continue;
        }
        const SSpriteBatchKey key(*head);
        std::size_t end = i + 1;
        while (end < count && !sprites[end]->GetDrawPlugin() && key.Matches(*sprites[end]))
            ++end;
        FlushBatch(engine, head, static_cast<int>(end - i), last);
        i = end;
    }
    engine->ResetDrawState();
    return true;
}

} // namespace ririduri
