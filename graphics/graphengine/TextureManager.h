#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/GraphEngine.h"

#include <map>
#include <set>

class ISurface;

namespace graphengine {

class CTextureManager;

// The shared texture of one surface, as every user of it holds it. It
// forwards to the real texture, which it may swap for a mipmapped one.
class CCachedTexture final : public common::NotifyRefCounter<ITexture> {
public:
    CCachedTexture(CTextureManager* manager, ITexture* texture, bool mipmaps);

    bool Create(ISurface*, bool) override { return false; }
    void Clear() override {}
    bool IsCreated() override { return m_texture->IsCreated(); }
    bool HasColor() override { return m_texture->HasColor(); }
    bool HasAlpha() override { return m_texture->HasAlpha(); }
    int GetWidth() override { return m_texture->GetWidth(); }
    int GetHeight() override { return m_texture->GetHeight(); }
    int GetImageWidth() override { return m_texture->GetImageWidth(); }
    int GetImageHeight() override { return m_texture->GetImageHeight(); }
    bool Bind(int stage, int filter, int unused, bool clamp) override
    {
        return m_texture->Bind(stage, filter, unused, clamp);
    }

    bool HasMipmaps() const { return m_mipmaps; }
    // The real texture (not counted).
    ITexture* GetTexture() const { return m_texture; }
    // Takes texture (adding a reference) in place of the old one.
    void Replace(ITexture* texture, bool mipmaps);
    void Detach() { m_manager = nullptr; }

private:
    ~CCachedTexture() override;
    void OnReferenceCountChanged(int count) override;

    CTextureManager* m_manager;
    ITexture* m_texture;
    bool m_mipmaps;
};

// One texture per surface object, shared by everybody who draws it.
class CTextureManager {
public:
    explicit CTextureManager(IGraphEngine* engine) : m_engine(engine) {}
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;
    virtual ~CTextureManager() { ReleaseAll(); }

    // The proxy with a reference for the caller, or null.
    ITexture* GetCachedTexture(ISurface* surface, bool mipmaps);
    // The real texture made for the surface (not counted; one the engine
    // made), or null when it has none.
    ITexture* FindTexture(ISurface* surface) const;
    void Collect();
    void ReleaseAll();

    void AddCandidate(CCachedTexture* proxy) { m_candidates.insert(proxy); }
    std::size_t GetEntryCount() const { return m_cache.size(); }

private:
    std::map<ISurface*, CCachedTexture*> m_cache;
    IGraphEngine* m_engine;
    std::set<CCachedTexture*> m_candidates;
};

} // namespace graphengine
