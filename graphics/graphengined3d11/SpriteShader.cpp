/*
 * Chooses shader variants and fills pixel constants for two kinds of 2-D drawing. The shared
 * pipeline opens an archive from a program resource, creates a shader the first time its key is
 * asked for and keeps it in a map until Release. Each Setup turns the draw's options into a pixel
 * key, binds the shaders and buffers, then uploads the constants. Initialize must succeed first,
 * since selection fails without an engine.
 */
#include "graphics/graphengined3d11/SpriteShader.h"

#include "foundation/win32only/Resource.h"
#include "graphics/graphengined3d11/GraphEngine.h"

#include <algorithm>

namespace graphengined3d11 {

namespace {

// The input holds alpha in the top byte, then red, green and blue; the output order is red, green,
// blue, alpha. 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColourToFloats(std::uint32_t colour, float* out)
{
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

} // namespace

CSpritePipeline::CSpritePipeline(int resourceId, std::vector<int> elementCodes, int vertexConstantSize,
                                 int pixelConstantSize)
    : m_resourceId(resourceId), m_elementCodes(std::move(elementCodes)), m_vertexConstantSize(vertexConstantSize),
      m_pixelConstantSize(pixelConstantSize)
{
}

CSpritePipeline::~CSpritePipeline()
{
    Release();
}

void CSpritePipeline::ReleaseConstantBuffers()
{
    m_vertexConstants.Release();
    m_pixelConstants.Release();
}

// The maps hold plain pointers, so each shader's reference is given back before the maps are
// cleared. Clearing m_engine makes later selections fail until Initialize runs again.
void CSpritePipeline::Release()
{
    ReleaseConstantBuffers();
    for (auto& [id, shader] : m_vertexShaders)
        shader->Release();
    for (auto& [id, shader] : m_pixelShaders)
        shader->Release();
    m_vertexShaders.clear();
    m_pixelShaders.clear();
    m_archive.Close();
    m_engine = nullptr;
}

bool CSpritePipeline::Initialize(const void* resourceModule, CGraphEngine& engine)
{
    Release();
    std::vector<std::uint8_t> bytes;
    if (!LoadResourceBytes(resourceModule, m_resourceId, "SLK", bytes) || !m_archive.OpenMemory(bytes))
        return false;
    // Set before the buffers are made, because CreateConstantBuffers needs it; that also lets it
    // be called alone after ReleaseConstantBuffers.
    m_engine = &engine;
    return CreateConstantBuffers();
}

bool CSpritePipeline::CreateConstantBuffers()
{
    return m_engine && m_vertexConstants.Create(m_vertexConstantSize, *m_engine) &&
           m_pixelConstants.Create(m_pixelConstantSize, *m_engine);
}

bool CSpritePipeline::SelectVertexShader(std::uint32_t id)
{
    if (!m_engine)
        return false;
    auto found = m_vertexShaders.find(id);
    if (found == m_vertexShaders.end()) {
        std::vector<std::uint8_t> code;
        if (!m_archive.Read(id, code))
            return false;
        CVertexShader* shader = m_engine->CreateVertexShader();
        if (!shader)
            return false;
        // Only a shader that was fully created enters the map. A failed one is released here, and
        // the next request for the same entry tries again.
        if (!shader->Create(code.data(), int(code.size()), m_elementCodes)) {
            shader->Release();
            return false;
        }
        found = m_vertexShaders.emplace(id, shader).first;
    }
    return found->second->Bind() && m_vertexConstants.BindVertex(0, *m_engine);
}

// Unlike the vertex side, this leaves the constant buffer unbound; each Setup binds it afterwards.
bool CSpritePipeline::SelectPixelShader(std::uint32_t key)
{
    if (!m_engine)
        return false;
    auto found = m_pixelShaders.find(key);
    if (found == m_pixelShaders.end()) {
        std::vector<std::uint8_t> code;
        if (!m_archive.Read(key, code))
            return false;
        CPixelShader* shader = m_engine->CreatePixelShader();
        if (!shader)
            return false;
        if (!shader->Create(code.data(), int(code.size()))) {
            shader->Release();
            return false;
        }
        found = m_pixelShaders.emplace(key, shader).first;
    }
    return found->second->Bind();
}

// The 64 bytes of pixel constants are the sixteen floats that Setup fills.
CSpriteShader::CSpriteShader() : CSpritePipeline(kResourceId, {1, 6, 7}, 16, 64) {}

// Blend type 1 with multiply colour 0x80FFFFFF and a mask gives 1 + 4 + 64 + 256 = 325. The
// highest key is 511, so pixel keys stay below the vertex entries 512 and 513 of the same archive.
std::uint32_t CSpriteShader::MakeKey(const SSpriteDraw& draw)
{
    std::uint32_t key = std::uint32_t(draw.blendType) & 3;
    if ((draw.mulColor >> 24) < 255)
        key |= 4;
    if (draw.textureAlpha)
        key |= 8;
    if ((draw.addColor & 0xFFFFFF) != 0)
        key |= 16;
    if ((draw.mulColor & 0xFFFFFF) != 0xFFFFFF)
        key |= 32;
    if (draw.mask)
        key |= 64;
    if (draw.yuv)
        key |= 128;
    // Mask and clip share this bit because both limit the sprite to the rectangle in constants 8
    // to 11.
    if (draw.mask || draw.clip)
        key |= 256;
    return key;
}

bool CSpriteShader::Setup(const SSpriteDraw& draw, int& blendMode)
{
    // MakeKey keeps only two bits of the blend type, and kModes has four rows, so other values are
    // refused first.
    if (draw.blendType < 0 || draw.blendType > 3)
        return false;
    if (!SelectVertexShader(draw.perspective ? 513 : 512))
        return false;
    if (!SelectPixelShader(MakeKey(draw)) || !m_pixelConstants.BindPixel(*m_engine))
        return false;
    float constants[16] = {};
    ColourToFloats(draw.mulColor, constants);
    ColourToFloats(draw.addColor, constants + 4);
    // The add colour's alpha is dropped, just as MakeKey ignores it.
    constants[7] = 0.0f;
    float* clip = constants + 8;
    if (draw.mask && !draw.clip) {
        std::copy_n(draw.maskRect, 4, clip);
    } else if (draw.clip && !draw.mask) {
        std::copy_n(draw.clipRect, 4, clip);
    } else {
        // With both set, the rectangles are intersected: a mask from x 10 to 50 and a clip from 30
        // to 80 leave 30 to 50. With neither set this branch also runs, but the key's 256 bit is
        // then clear.
        clip[0] = std::max(draw.maskRect[0], draw.clipRect[0]);
        clip[1] = std::max(draw.maskRect[1], draw.clipRect[1]);
        clip[2] = std::min(draw.maskRect[2], draw.clipRect[2]);
        clip[3] = std::min(draw.maskRect[3], draw.clipRect[3]);
    }
    // Only the mask variants read these; a sprite without mask passes 0.
    constants[12] = draw.maskWidth != 0.0f ? 1.0f / draw.maskWidth : 0.0f;
    constants[13] = draw.maskHeight != 0.0f ? 1.0f / draw.maskHeight : 0.0f;
    constants[14] = draw.maskRect[0];
    constants[15] = draw.maskRect[1];
    if (!m_pixelConstants.Update(constants, *m_engine))
        return false;
    const bool opaque = !draw.textureAlpha && (draw.mulColor >> 24) == 255 && !draw.mask;
    // Each row is a blend type, with the opaque mode first. Type 1 with texture alpha gives 3;
    // types 2 and 3 give 5 and 4 either way.
    static constexpr int kModes[4][2] = {{0, 1}, {2, 3}, {5, 5}, {4, 4}};
    blendMode = kModes[draw.blendType][opaque ? 0 : 1];
    return true;
}

CTransformedSpriteShader::CTransformedSpriteShader() : CSpritePipeline(kResourceId, {0, 4, 6}, 16, 16) {}

std::uint32_t CTransformedSpriteShader::MakeKey(bool useTexture, bool vertexColor, bool vertexAlpha,
                                                bool textureAlpha, std::uint32_t mulColor)
{
    // Texture and vertex alpha with a white, opaque multiply colour give 16 + 4 = 20. The highest
    // key is 31, just below vertex entry 32.
    return (useTexture ? 16u : 0u) | (vertexColor ? 8u : 0u) | (vertexAlpha ? 4u : 0u) | (textureAlpha ? 2u : 0u) |
           (mulColor != 0xFFFFFFFF ? 1u : 0u);
}

bool CTransformedSpriteShader::Setup(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                     float width, float height, std::uint32_t mulColor)
{
    if (!SelectVertexShader(32))
        return false;
    // Scale and offset from pixels to clip space: at width 800, x = 0 maps to -1 and x = 800 to 1.
    // The y scale is negative because pixel rows count downwards. Width and height must not be 0.
    const float toScreen[4] = {2.0f / width, -2.0f / height, -1.0f, 1.0f};
    if (!m_vertexConstants.Update(toScreen, *m_engine))
        return false;
    if (!SelectPixelShader(MakeKey(useTexture, vertexColor, vertexAlpha, textureAlpha, mulColor)) ||
        !m_pixelConstants.BindPixel(*m_engine))
        return false;
    float constants[4];
    ColourToFloats(mulColor, constants);
    return m_pixelConstants.Update(constants, *m_engine);
}

} // namespace graphengined3d11
