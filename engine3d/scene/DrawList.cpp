#include "engine3d/scene/DrawList.h"

#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sealengine {
namespace {

// What an instance sorts by, read once: the sort asks each instance many
// times otherwise.
struct SSortKey {
    CDrawInstance* instance;
    bool translucent;
    bool notANumber;
    float depth;
    ITexture* lightMap;
    ITexture* texture;
};

SSortKey KeyOf(CDrawInstance* instance)
{
    SSortKey key{instance, instance->IsTranslucent(), false, 0.0f, nullptr, nullptr};
    if (key.translucent) {
        key.depth = instance->GetSortDepth();
        key.notANumber = std::isnan(key.depth);
    } else {
        key.lightMap = instance->GetTexture(false);
        key.texture = instance->GetTexture(true);
    }
    return key;
}

// A strict weak order. Opaque instances go by (light map, texture): between
// two with a light map, or two without, that is the order of differing
// light maps and then of main textures, and it stays transitive when only
// some have one.
bool Before(const SSortKey& a, const SSortKey& b)
{
    if (a.translucent != b.translucent)
        return !a.translucent;
    const std::less<const ITexture*> less;
    if (!a.translucent) {
        if (a.lightMap != b.lightMap)
            return less(a.lightMap, b.lightMap);
        return less(a.texture, b.texture);
    }
    if (a.notANumber || b.notANumber)
        return !a.notANumber && b.notANumber;
    return a.depth > b.depth;
}

} // namespace

void DrawList::Clear()
{
    m_singles.clear();
    m_candidates.clear();
    m_batches.clear();
}

void DrawList::Finish(bool instancing)
{
    if (!instancing) {
        m_singles.insert(m_singles.end(), m_candidates.begin(), m_candidates.end());
        m_candidates.clear();
        return;
    }
    // The part decides first; most objects show a part in one state, so
    // a run of one part is sorted further only when it holds two states.
    // Each part read once: the sort would fetch every mesh many times.
    m_byPart.clear();
    m_byPart.reserve(m_candidates.size());
    for (CMesh* mesh : m_candidates)
        m_byPart.emplace_back(&mesh->GetPart(), mesh);
    const std::less<const CMeshPart*> partLess;
    std::stable_sort(m_byPart.begin(), m_byPart.end(),
                     [&](const auto& a, const auto& b) { return partLess(a.first, b.first); });
    for (std::size_t i = 0; i < m_byPart.size(); ++i)
        m_candidates[i] = m_byPart[i].second;
    const auto group = [this](auto start, auto end) {
        if (end - start == 1)
            m_singles.push_back(*start);
        else
            m_batches.emplace_back(start, end);
    };
    for (auto start = m_candidates.begin(); start != m_candidates.end();) {
        const CMeshPart* part = &(*start)->GetPart();
        bool mixed = false;
        auto end = start + 1;
        for (; end != m_candidates.end() && &(*end)->GetPart() == part; ++end)
            mixed = mixed || !CMesh::EqualForBatching(**start, **end);
        if (!mixed) {
            group(start, end);
            start = end;
            continue;
        }
        std::stable_sort(start, end, [](const CMesh* a, const CMesh* b) { return CMesh::LessForBatching(*a, *b); });
        while (start != end) {
            auto same = start + 1;
            while (same != end && CMesh::EqualForBatching(**start, **same))
                ++same;
            group(start, same);
            start = same;
        }
    }
    m_candidates.clear();
}

void DrawList::Sort()
{
    std::vector<SSortKey> keys;
    keys.reserve(m_singles.size());
    for (CDrawInstance* instance : m_singles)
        keys.push_back(KeyOf(instance));
    std::stable_sort(keys.begin(), keys.end(), Before);
    for (std::size_t i = 0; i < keys.size(); ++i)
        m_singles[i] = keys[i].instance;
}

bool DrawList::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    for (const std::vector<CMesh*>& batch : m_batches) {
        if (!CMesh::DrawBatch(batch, pass, render, engine))
            return false;
    }
    for (CDrawInstance* instance : m_singles) {
        if (!instance->Draw(pass, render, engine))
            return false;
    }
    return true;
}

bool DrawList::DrawShadows(ShadowMap& map, IGraphEngine& engine)
{
    for (const std::vector<CMesh*>& batch : m_batches) {
        if (!CMesh::DrawShadowBatch(batch, map))
            return false;
    }
    for (CDrawInstance* instance : m_singles) {
        if (!instance->DrawShadow(map, &engine))
            return false;
    }
    return true;
}

} // namespace sealengine
