#include "graphics/ririduri/DrawSpriteList.h"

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

void CDrawSpriteList::Append(CSprite* sprite)
{
    if (!sprite)
        return;
    sprite->AddRef();
    m_sprites.push_back(sprite);
}

void CDrawSpriteList::Clear()
{
    std::vector<CSprite*> sprites = std::move(m_sprites);
    m_sprites.clear();
    for (CSprite* sprite : sprites)
        sprite->Release();
}

void CDrawSpriteList::CopyFrom(const CDrawSpriteList& other)
{
    if (&other == this)
        return;
    Clear();
    m_sprites.reserve(other.m_sprites.size());
    for (const CSprite* sprite : other.m_sprites)
        m_sprites.push_back(new CSprite(*sprite));
}

void CDrawSpriteList::ReleaseDrawPlugins()
{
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

bool CDrawSpriteList::Prepare(const common::CRect& view, IGraphEngine* engine)
{
    m_view = view;
    for (CSprite* sprite : m_sprites) {
        if (!sprite->PrepareTexture(engine))
            return false;
        if (sprite->GetMask() && !sprite->GetMask()->PrepareTexture(engine))
            return false;
    }
    return NextVertexBuffer(engine) && ReserveVertices() && FillVertices();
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

bool CDrawSpriteList::FillVertices()
{
    if (m_sprites.empty())
        return true;
    auto* vertices = static_cast<SSpriteVertex*>(m_current->Map());
    if (!vertices)
        return false;
    int index = 0;
    for (CSprite* sprite : m_sprites)
        sprite->WriteVertices(vertices, index, m_view);
    return m_current->Unmap();
}

bool CDrawSpriteList::FlushBatch(IGraphEngine* engine, CSprite* head, int firstVertex, int count)
{
    if (!head->SetupBatch(engine, m_view))
        return false;
    return m_current->DrawTriangles(firstVertex, 2 * count);
}

bool CDrawSpriteList::Draw(IGraphEngine* engine)
{
    if (!m_current || !m_current->IsFilled())
        return true;
    if (!m_current->Bind())
        return false;
    CSprite* head = nullptr;
    int first = 0;
    int count = 0;
    for (CSprite* sprite : m_sprites) {
        if (IDrawD3DPlugin* plugin = sprite->GetDrawPlugin()) {
            if (head)
                FlushBatch(engine, head, first, count);
            head = nullptr;
            if (!plugin->Draw() || !m_current->Bind())
                return false;
        } else if (!head) {
            head = sprite;
            first = sprite->GetFirstVertex();
            count = 1;
        } else if (sprite->SameBatch(*head)) {
            ++count;
        } else {
            FlushBatch(engine, head, first, count);
            head = sprite;
            first = sprite->GetFirstVertex();
            count = 1;
        }
    }
    if (head)
        FlushBatch(engine, head, first, count);
    engine->ResetDrawState();
    return true;
}

} // namespace ririduri
