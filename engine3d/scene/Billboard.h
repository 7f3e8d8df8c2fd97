#pragma once

#include "engine3d/scene/DrawInstance.h"
#include "foundation/common/CountedRef.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CGameTexture;
class CGameTextureCache;

// A flat picture in the 3-D layer that always faces the camera, optionally
// stepping through a numbered series of pictures. The pictures load in the
// CPU half (possibly on the worker); the GPU textures and the four-vertex
// buffer are made on the main thread, where the instance view also hands
// it its placement every frame and turns it to the camera.
class CBillboard final : public CDrawInstance {
public:
    explicit CBillboard(CGameTextureCache* cache);
    ~CBillboard() override { Reset(); }

    // Pictures name\N.png, name\N[1].png, ... for the name's last path
    // component N, count of them; false at the first the cache cannot
    // give, the ones before it kept.
    bool LoadPictures(const std::string& name, int count);
    // A texture with mipmaps per picture and the dynamic vertex buffer;
    // false (with the text when the engine refuses a texture) at the first
    // that cannot be made.
    bool CreateDeviceObjects(IGraphEngine& engine);
    void Reset();
    bool HasCurrentPicture() const;
    // Writes the corners along the camera's axes a (up) and b (right);
    // true without a buffer to write.
    bool FaceCamera(const math3d::S3D& a, const math3d::S3D& b);
    // The picture a motion clock's frame shows: its integer part; NaN and
    // frames beyond the int range show none (-1).
    static int PictureOfFrame(float frame);

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& /*map*/, IGraphEngine* /*engine*/) override { return true; }
    bool IsTranslucent() override { return true; }
    float GetSortDepth() override { return sortDepth; }
    ITexture* GetTexture(bool main) override;
    bool IsShadowCaster() override { return false; }
    CSphereVolume* GetSphereVolume() override;

    bool IsBuilt() const { return m_built; }
    const std::vector<std::shared_ptr<CGameTexture>>& GetPictures() const { return m_pictures; }
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_vertexBuffer; }

    math3d::S3D position;
    // x along the camera's right axis, y along its up axis; z goes to the
    // vertex's second texture set.
    std::vector<math3d::S3D> corners;
    std::vector<math3d::SFloat2> uvs;
    // 0 normal, 1 additive.
    int blendType = 0;
    std::string name;
    int frameCount = 0;
    int currentFrame = -1;
    float alpha = 1.0f;
    float grayscale = 0.0f;
    float sortDepth = 0.0f;

private:
    bool m_built = false;
    common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
    std::vector<std::shared_ptr<CGameTexture>> m_pictures;
    std::vector<common::CCountedRef<ITexture>> m_textures;
    CGameTextureCache* m_cache;
};

} // namespace sealengine
