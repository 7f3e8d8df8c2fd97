#pragma once

#include "engine3d/core/GameTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CGameTextureCache;

// The colour textures of one material: the named image, then its
// animation frames name[1].ext, name[2].ext, ... for as long as they exist.
class CGameTextureList {
public:
    // An empty name gives an empty list; a first image that fails is
    // reported, a frame that fails ends the list quietly.
    bool Load(const std::string& name, const std::string& alphaName, CGameTextureCache& cache);
    // The one texture of a material made in memory (an atlas page).
    void SetSingle(std::shared_ptr<CGameTexture> texture) { m_textures = {std::move(texture)}; }
    // An index outside the list gives the first texture.
    std::shared_ptr<CGameTexture> GetTexture(int index) const;
    int GetCount() const { return static_cast<int>(m_textures.size()); }

private:
    std::vector<std::shared_ptr<CGameTexture>> m_textures;
};

// The file name of animation frame `frame`: "wall.PNG" gives "wall[1].png";
// a name without an extension keeps a trailing dot.
std::string MakeFrameName(const std::string& name, int frame);

} // namespace sealengine
