#pragma once

#include "graphics/graphengine/ShaderArchive.h"
#include "graphics/graphengined3d11/ConstantBuffer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace graphengined3d11 {

class CGraphEngine;
class CVertexShader;
class CPixelShader;

// What the two 2-D pipelines share: an archive of shader variants among the
// program's resources, the shaders made from it on first use, and a vertex
// and a pixel constant buffer.
class CSpritePipeline {
public:
    CSpritePipeline(int resourceId, std::vector<int> elementCodes, int vertexConstantSize, int pixelConstantSize);
    CSpritePipeline(const CSpritePipeline&) = delete;
    CSpritePipeline& operator=(const CSpritePipeline&) = delete;
    virtual ~CSpritePipeline();

    bool Initialize(const void* resourceModule, CGraphEngine& engine);
    void Release();
    // The GPU buffers only (a device loss); Initialize or CreateConstantBuffers
    // makes them again.
    void ReleaseConstantBuffers();
    bool CreateConstantBuffers();

protected:
    // Binds the vertex shader of the entry and the vertex constants.
    bool SelectVertexShader(std::uint32_t id);
    bool SelectPixelShader(std::uint32_t key);

    CGraphEngine* m_engine = nullptr;
    graphengine::CShaderArchive m_archive;
    std::map<std::uint32_t, CVertexShader*> m_vertexShaders;
    std::map<std::uint32_t, CPixelShader*> m_pixelShaders;
    CConstantBuffer m_vertexConstants;
    CConstantBuffer m_pixelConstants;

private:
    const int m_resourceId;
    const std::vector<int> m_elementCodes;
    const int m_vertexConstantSize;
    const int m_pixelConstantSize;
};

struct SSpriteDraw {
    bool perspective = false;
    int blendType = 0;
    bool textureAlpha = false;
    std::uint32_t mulColor = 0xFFFFFFFF;
    std::uint32_t addColor = 0;
    bool yuv = false;
    bool mask = false;
    float maskRect[4] = {};
    float maskWidth = 0.0f;
    float maskHeight = 0.0f;
    bool clip = false;
    float clipRect[4] = {};
};

// Sprites of the sprite engine: 512 pixel variants by key, vertex shaders
// 512 (flat) and 513 (perspective).
class CSpriteShader final : public CSpritePipeline {
public:
    static constexpr int kResourceId = 131;
    CSpriteShader();

    // The pixel key of a sprite.
    static std::uint32_t MakeKey(const SSpriteDraw& draw);
    // False on any failure; then no blend mode is set. Otherwise the blend
    // mode the sprite needs, which the engine selects.
    bool Setup(const SSpriteDraw& draw, int& blendMode);
};

// Quads in pixels of the target (the view's scaling, transitions): 32
// pixel variants, vertex shader 32.
class CTransformedSpriteShader final : public CSpritePipeline {
public:
    static constexpr int kResourceId = 132;
    CTransformedSpriteShader();

    static std::uint32_t MakeKey(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                 std::uint32_t mulColor);
    bool Setup(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha, float width, float height,
               std::uint32_t mulColor);
};

} // namespace graphengined3d11
