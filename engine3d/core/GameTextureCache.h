#pragma once

#include "engine3d/core/GameTexture.h"
#include "foundation/thread/CriticalSection.h"

#include <map>
#include <memory>
#include <string>

namespace sealengine {

// The engine's shared textures by name (with "+" and the alpha map's name
// when one is given), all at the layer's reduction level. Colour textures
// and normal maps share the one map: whichever form is asked first for a
// key decides how it is loaded. Each operation holds the lock throughout,
// file loading included.
class CGameTextureCache {
public:
    explicit CGameTextureCache(CModelResourceManager* manager) : m_manager(manager) {}

    // Empty when loading fails; nothing is kept then.
    std::shared_ptr<CGameTexture> GetTexture(const std::string& name, const std::string& alphaName);
    std::shared_ptr<CGameTexture> GetNormalTexture(const std::string& name, const std::string& alphaName);
    // Rebuilds the reduced copies; false at the first that fails, the
    // cache's own level then unchanged.
    bool SetReductionLevel(int level);
    int GetReductionLevel();
    // Drops the textures nobody else holds.
    void PurgeUnused();
    std::size_t GetCount();

    CModelResourceManager* GetResourceManager() const { return m_manager; }

private:
    std::shared_ptr<CGameTexture> Get(bool normalMap, const std::string& name, const std::string& alphaName);

    std::map<std::string, std::shared_ptr<CGameTexture>> m_textures;
    thread::CCriticalSection m_lock;
    int m_reductionLevel = 0;
    CModelResourceManager* m_manager;
};

} // namespace sealengine
