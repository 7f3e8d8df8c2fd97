#pragma once

#include <vector>

class IGraphEngine;

namespace sealengine {

class CDrawInstance;
class ShadowMap;
struct SSceneRenderParam;

// The frame's draw instances, collected from every instance view, put in
// drawing order and drawn once per pass. The list holds them without
// owning them.
class DrawList {
public:
    void AddSingle(CDrawInstance* instance) { m_singles.push_back(instance); }
    void Clear() { m_singles.clear(); }

    // A stable order: opaque instances first, grouped by light map and then
    // main texture (those without a light map first), then translucent ones
    // farthest first, depths that are not numbers last.
    void Sort();
    // Every instance in list order; the first that fails ends the draw.
    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine);
    bool DrawShadows(ShadowMap& map, IGraphEngine& engine);

    const std::vector<CDrawInstance*>& GetSingles() const { return m_singles; }

private:
    std::vector<CDrawInstance*> m_singles;
};

} // namespace sealengine
