/*
 * Carries the settings of one 3-D draw call, from matrices to textures and colours, behind an
 * interface of getters. CDrawParam implements it over public fields: the drawer constructs one,
 * overwrites the fields that differ from the defaults, and the reader sees it as an IDrawParam.
 * Most getters hand out a field as it is, while a few work their answer out from another field.
 * Textures, bone matrices and palette are plain pointers that the block neither counts nor frees,
 * so they must stay alive while it is in use.
 */
#pragma once

#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"

#include <vector>

// The bone matrices of a skinned model.
class IMatrixList {
public:
    virtual int GetCount() = 0;
    // 16 floats; index below the count.
    virtual const float* GetMatrix(int index) = 0;

protected:
    // Protected and not virtual, so a list cannot be deleted through this interface; its lifetime
    // is the business of whoever made it.
    ~IMatrixList() = default;
};

// For each palette slot of a mesh part, the bone number in the matrix list.
class IMatrixIndexList {
public:
    virtual int GetCount() = 0;
    // Leads from a palette slot to a bone: if position 2 answers 17, slot 2 uses GetMatrix(17) of
    // the matrix list.
    virtual int GetIndex(int position) = 0;

protected:
    ~IMatrixIndexList() = default;
};

// What one 3-D draw call draws. Getters in the order the shader manager
// relies on.
class IDrawParam {
public:
    // The declaration order fixes the place of each getter in the virtual table, so inserting or
    // moving one shifts those after it for every caller built against the old order.
    virtual const float* GetWorldMatrix() = 0;
    virtual IMatrixList* GetBoneMatrices() = 0;
    virtual IMatrixIndexList* GetBonePalette() = 0;
    virtual bool GetSkinning() = 0;
    virtual bool GetLighting() = 0;
    virtual bool GetReceiveShadow() = 0;
    virtual float GetShadowStrength() = 0;
    virtual bool GetDepthOnly() = 0;
    virtual float GetDiffuseColorR() = 0;
    virtual float GetDiffuseColorG() = 0;
    virtual float GetDiffuseColorB() = 0;
    virtual float GetDiffuseColorA() = 0;
    virtual float GetAmbientColorR() = 0;
    virtual float GetAmbientColorG() = 0;
    virtual float GetAmbientColorB() = 0;
    virtual float GetAmbientColorA() = 0;
    // Separate from the A of the diffuse colour; CDrawParam stores the two independently and does
    // not combine them.
    virtual float GetAlpha() = 0;
    virtual bool GetSkyDome() = 0;
    virtual ITexture* GetTexture() = 0;
    virtual ITexture* GetOverlapTexture1() = 0;
    virtual ITexture* GetNormalTexture() = 0;
    virtual ITexture* GetOverlapTexture2() = 0;
    virtual ITexture* GetSpareTexture1() = 0;
    virtual ITexture* GetSpareTexture2() = 0;
    virtual ITexture* GetLightMapTexture() = 0;
    virtual int GetTextureAddress0() = 0;
    virtual int GetTextureAddress1() = 0;
    virtual int GetTextureAddress2() = 0;
    virtual int GetTextureAddress3() = 0;
    virtual int GetTextureAddress4() = 0;
    virtual int GetTextureAddress5() = 0;
    virtual int GetTextureAddress6() = 0;
    virtual bool GetHasTexture() = 0;
    virtual bool GetBump() = 0;
    virtual float GetParallaxScale() = 0;
    virtual float GetReliefScale() = 0;
    virtual bool GetEnvMapping() = 0;
    virtual float GetUVOffsetU() = 0;
    virtual float GetUVOffsetV() = 0;
    virtual float GetTextureParam0() = 0;
    virtual float GetTextureParam1() = 0;
    virtual float GetTextureParam2() = 0;
    virtual float GetTextureParam3() = 0;
    virtual float GetSpecularColorR() = 0;
    virtual float GetSpecularColorG() = 0;
    virtual float GetSpecularColorB() = 0;
    virtual float GetSpecularColorA() = 0;
    virtual float GetSpecularIntensity() = 0;
    virtual bool GetSoftFogEdge() = 0;
    virtual bool GetEdge() = 0;
    virtual bool GetZOffset() = 0;
    virtual float GetGrayscale() = 0;
    virtual bool GetIsGrayscale() = 0;
    virtual bool GetScreenAlphaMultiply() = 0;
    virtual int GetInstanceCount() = 0;
    // 16 floats; index below the count.
    virtual const float* GetInstanceMatrix(int index) = 0;
    // Public and virtual, unlike in the two list interfaces, so a block may be deleted through
    // this one. It stands last, behind the getters whose order matters.
    virtual ~IDrawParam() = default;
};

namespace sealengine {

// A draw block, built on the drawer's stack for one call and filled field
// by field.
class CDrawParam final : public IDrawParam {
public:
    // The world matrix has no initialiser of its own among the fields, so it is set here; a block
    // nobody gave a matrix draws with the identity.
    CDrawParam() { math3d::MatrixIdentity(worldMatrix); }

    void SetWorldMatrix(const math3d::SMatrix& matrix) { worldMatrix = matrix; }

    // Points into the block itself: it is valid only as long as the block lives, and a later
    // SetWorldMatrix changes the floats behind it.
    const float* GetWorldMatrix() override { return worldMatrix.m; }
    IMatrixList* GetBoneMatrices() override { return boneMatrices; }
    IMatrixIndexList* GetBonePalette() override { return bonePalette; }
    bool GetSkinning() override { return skinning; }
    bool GetLighting() override { return lighting; }
    bool GetReceiveShadow() override { return receiveShadow; }
    float GetShadowStrength() override { return shadowStrength; }
    bool GetDepthOnly() override { return depthOnly; }
    float GetDiffuseColorR() override { return diffuseColor[0]; }
    float GetDiffuseColorG() override { return diffuseColor[1]; }
    float GetDiffuseColorB() override { return diffuseColor[2]; }
    float GetDiffuseColorA() override { return diffuseColor[3]; }
    float GetAmbientColorR() override { return ambientColor[0]; }
    float GetAmbientColorG() override { return ambientColor[1]; }
    float GetAmbientColorB() override { return ambientColor[2]; }
    float GetAmbientColorA() override { return ambientColor[3]; }
    float GetAlpha() override { return alpha; }
    bool GetSkyDome() override { return skyDome; }
    ITexture* GetTexture() override { return texture; }
    ITexture* GetOverlapTexture1() override { return overlapTexture1; }
    ITexture* GetNormalTexture() override { return normalTexture; }
    ITexture* GetOverlapTexture2() override { return overlapTexture2; }
    ITexture* GetSpareTexture1() override { return spareTexture1; }
    ITexture* GetSpareTexture2() override { return spareTexture2; }
    ITexture* GetLightMapTexture() override { return lightMapTexture; }
    int GetTextureAddress0() override { return textureAddress[0]; }
    int GetTextureAddress1() override { return textureAddress[1]; }
    int GetTextureAddress2() override { return textureAddress[2]; }
    int GetTextureAddress3() override { return textureAddress[3]; }
    int GetTextureAddress4() override { return textureAddress[4]; }
    int GetTextureAddress5() override { return textureAddress[5]; }
    int GetTextureAddress6() override { return textureAddress[6]; }
    // Follows the texture pointer, so there is no separate flag to keep in step when the texture
    // is set or cleared.
    bool GetHasTexture() override { return texture != nullptr; }
    bool GetBump() override { return bump; }
    float GetParallaxScale() override { return parallaxScale; }
    float GetReliefScale() override { return reliefScale; }
    bool GetEnvMapping() override { return envMapping; }
    float GetUVOffsetU() override { return uvOffset[0]; }
    float GetUVOffsetV() override { return uvOffset[1]; }
    float GetTextureParam0() override { return textureParams[0]; }
    float GetTextureParam1() override { return textureParams[1]; }
    float GetTextureParam2() override { return textureParams[2]; }
    float GetTextureParam3() override { return textureParams[3]; }
    float GetSpecularColorR() override { return specularColor[0]; }
    float GetSpecularColorG() override { return specularColor[1]; }
    float GetSpecularColorB() override { return specularColor[2]; }
    float GetSpecularColorA() override { return specularColor[3]; }
    float GetSpecularIntensity() override { return specularIntensity; }
    bool GetSoftFogEdge() override { return softFogEdge; }
    bool GetEdge() override { return edge; }
    bool GetZOffset() override { return zOffset; }
    float GetGrayscale() override { return grayscale; }
    // Derived from the strength: 0.25 answers true, while 0 and negative values answer false.
    bool GetIsGrayscale() override { return grayscale > 0.0f; }
    bool GetScreenAlphaMultiply() override { return screenAlphaMultiply; }
    int GetInstanceCount() override { return int(instanceMatrices.size()); }
    // The index is not checked. It must be from 0 to the count less one; a negative one would turn
    // into a huge unsigned value. The pointer lasts until the vector is changed in size or the
    // block ends.
    const float* GetInstanceMatrix(int index) override { return instanceMatrices[std::size_t(index)].m; }

    math3d::SMatrix worldMatrix;
    // Null until the drawer sets it, and independent of the skinning flag: setting one does not
    // set the other.
    IMatrixList* boneMatrices = nullptr;
    IMatrixIndexList* bonePalette = nullptr;
    bool skinning = false;
    // The one switch that starts on; the other flags start off and must be asked for.
    bool lighting = true;
    bool receiveShadow = false;
    // Full strength by default, but receiveShadow starts off and is set separately.
    float shadowStrength = 1.0f;
    bool depthOnly = false;
    float diffuseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The empty braces zero all four parts, A included, whereas the diffuse colour starts as
    // opaque white.
    float ambientColor[4] = {};
    float alpha = 1.0f;
    bool skyDome = false;
    ITexture* texture = nullptr;
    ITexture* overlapTexture1 = nullptr;
    ITexture* normalTexture = nullptr;
    ITexture* overlapTexture2 = nullptr;
    ITexture* spareTexture1 = nullptr;
    ITexture* spareTexture2 = nullptr;
    ITexture* lightMapTexture = nullptr;
    // One byte per address, widened to int by the getters. Values must fit 0 to 255, since 256
    // would be stored as 0.
    std::uint8_t textureAddress[7] = {};
    bool bump = false;
    float parallaxScale = 0.1f;
    float reliefScale = 0.1f;
    bool envMapping = false;
    float uvOffset[2] = {};
    float textureParams[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // White with an A of 0, and the intensity below is 0 as well, so a drawer that wants a
    // highlight has to set the intensity itself.
    float specularColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float specularIntensity = 0.0f;
    bool softFogEdge = false;
    bool edge = false;
    bool zOffset = false;
    float grayscale = 0.0f;
    bool screenAlphaMultiply = false;
    // Held by value, so the block keeps its own copies of the matrices. Empty by default, which
    // makes GetInstanceCount answer 0.
    std::vector<math3d::SMatrix> instanceMatrices;
};

} // namespace sealengine
