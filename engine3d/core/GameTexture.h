#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/Surface.h"

#include <cstdint>
#include <string>

namespace sealengine {

class CModelResourceManager;

// One image that meshes draw with: a surface from the resource manager,
// as colour or as normal map, optionally with its alpha from a second
// image, and a reduced copy for lower texture quality.
class CGameTexture {
public:
    explicit CGameTexture(CModelResourceManager* manager) : m_manager(manager) {}

    bool Load(const std::string& name) { return LoadForm(false, name, std::string()); }
    bool Load(const std::string& name, const std::string& alphaName) { return LoadForm(false, name, alphaName); }
    bool LoadNormal(const std::string& name) { return LoadForm(true, name, std::string()); }
    bool LoadNormal(const std::string& name, const std::string& alphaName) { return LoadForm(true, name, alphaName); }
    // Takes a surface made elsewhere (adding a reference); no size check.
    bool SetSurface(ISurface* surface, const std::string& name);

    // The reduced surface from level 1 on, else the source; either may be
    // empty.
    common::CInterfacePtr<ISurface> GetSurface() const;
    common::CInterfacePtr<ISurface> GetSourceSurface() const { return m_source; }
    // The same as a plain reference, for owners on one thread.
    common::CCountedRef<ISurface> ShareSourceSurface() const { return common::CCountedRef<ISurface>(m_source.Get()); }
    // Of the source; 0 and false without one.
    int GetWidth() const;
    int GetHeight() const;
    bool HasAlpha() const;
    bool IsPowerOfTwoSize() const;

    // Rebuilds the reduced copy for the current level.
    bool UpdateReduced();
    void Release();

    const std::string& GetName() const { return m_name; }
    std::uint32_t GetNameCrc() const { return m_nameCrc; }
    int GetReductionLevel() const { return m_reductionLevel; }
    void SetReductionLevel(int level) { m_reductionLevel = level; }

private:
    bool LoadForm(bool normalMap, const std::string& name, const std::string& alphaName);
    void SetName(const std::string& name);

    common::CInterfacePtr<ISurface> m_source;
    common::CInterfacePtr<ISurface> m_reduced;
    std::string m_name;
    std::uint32_t m_nameCrc = 0;
    int m_reductionLevel = 0;
    CModelResourceManager* m_manager;
};

} // namespace sealengine
