#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/graphics/GraphEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CGameTexture;
class CGameTextureCache;
class CParticleEffect;

// The picture folder\name with the first of ".bmp", ".tga" and ".png"
// that exists, from the cache; empty when none does.
std::shared_ptr<CGameTexture> LoadParticleTexture(const std::string& folder, const std::string& name,
                                                  CGameTextureCache& cache);

// The pictures of one billboard particle: the object's texture and its
// numbered animation frames beside the effect, found at set-up (perhaps on
// the worker), made into textures on the card later by the thread that
// renders.
class CParticleBillboard {
public:
    // A missing base picture is reported and the frames are still looked
    // for; false only for an object outside the effect.
    bool LoadTextures(const CParticleEffect& effect, int objectIndex, CGameTextureCache* cache);
    // One texture per picture, made once. False, saying nothing, while a
    // picture's surface is not there yet; false with a report when the
    // card refuses one.
    bool PrepareTextures(IGraphEngine& engine);

    // Appends a picture; its texture is made by the next preparation.
    void AddImage(std::shared_ptr<CGameTexture> image) { m_images.push_back(std::move(image)); }
    const std::vector<std::shared_ptr<CGameTexture>>& GetImages() const { return m_images; }
    const std::vector<common::CCountedRef<ITexture>>& GetTextures() const { return m_textures; }
    float GetFramesPerImage() const { return m_framesPerImage; }
    std::int32_t GetBlendType() const { return m_blendType; }

private:
    float m_framesPerImage = 0.0f;
    std::int32_t m_blendType = 0;
    std::vector<std::shared_ptr<CGameTexture>> m_images;
    std::vector<common::CCountedRef<ITexture>> m_textures;
};

} // namespace sealengine
