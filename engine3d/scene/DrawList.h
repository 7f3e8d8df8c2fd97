#pragma once

#include <utility>
#include <vector>

class IGraphEngine;

namespace sealengine {

class CDrawInstance;
class CMesh;
class CMeshPart;
class ShadowMap;
struct SSceneRenderParam;

// The frame's draw instances, collected from every instance view, put in
// drawing order and drawn once per pass. Meshes that may share a draw come
// as candidates and leave as instanced batches or singles. The list holds
// them without owning them.
class DrawList {
public:
    void AddSingle(CDrawInstance* instance) { m_singles.push_back(instance); }
    void AddCandidate(CMesh* mesh) { m_candidates.push_back(mesh); }
    void Clear();

    // With instancing, runs of candidates equal for batching become
    // batches and lone ones singles; without, every candidate a single.
    void Finish(bool instancing);

    // A stable order: opaque instances first, grouped by light map and then
    // main texture (those without a light map first), then translucent ones
    // farthest first, depths that are not numbers last.
    void Sort();
    // Every batch, then every single in list order; the first that fails
    // ends the draw.
    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine);
    bool DrawShadows(ShadowMap& map, IGraphEngine& engine);

    const std::vector<CDrawInstance*>& GetSingles() const { return m_singles; }
    const std::vector<std::vector<CMesh*>>& GetBatches() const { return m_batches; }

private:
    std::vector<CDrawInstance*> m_singles;
    std::vector<CMesh*> m_candidates;
    // Finish's scratch: each candidate with its part, kept between frames.
    std::vector<std::pair<const CMeshPart*, CMesh*>> m_byPart;
    std::vector<std::vector<CMesh*>> m_batches;
};

} // namespace sealengine
