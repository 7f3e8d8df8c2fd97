/*
 * Declares the value object that describes one shader variant. An object is either copied from
 * another IShaderParam or set up by one of the preset setters, and is then read through the
 * interface's getters or compared with Equals. The fields hold plain values and own nothing, so
 * copying and resetting are simple assignments.
 */
#pragma once

#include "foundation/graphics/GraphEngine.h"

#include <cstdint>

namespace graphengine {

// A snapshot of the values that select a 3-D shader variant, with the
// alpha-test flag of the request.
class CShaderParam final : public IShaderParam {
public:
    // Leaves every field at 0, the state Reset returns to.
    CShaderParam() = default;
    // Reads source once, during construction; later changes to source do not show up here.
    CShaderParam(IShaderParam& source, bool alphaTest);

    int GetLevel() override { return m_level; }
    int GetKind() override { return m_kind; }
    // The five tests below read the same number, so at most one of them is true, and for kind 0
    // none is. Kind 1 has no setter in this class and arrives only by copying.
    bool IsShadowMap() override { return m_kind == 1; }
    bool IsShadeOff() override { return m_kind == 2; }
    bool IsDOF() override { return m_kind == 3; }
    bool IsSSAO() override { return m_kind == 4; }
    bool IsBicubic() override { return m_kind == 5; }
    std::uint8_t GetShadowMode() override { return m_shadowMode; }
    int GetBumpMode() override { return m_bumpMode; }
    std::uint8_t GetFog() override { return m_fog; }
    std::uint8_t GetLightMap() override { return m_lightMap; }
    std::uint8_t GetZ() override { return m_z; }
    std::uint8_t GetLighting() override { return m_lighting; }
    std::uint8_t GetSoftFogEdge() override { return m_softFogEdge; }
    int GetTextureLapping() override { return m_textureLapping; }
    std::uint8_t GetTexture() override { return m_texture; }
    int GetDebug() override { return m_debug; }
    std::uint8_t GetVertexOperation() override { return m_vertexOperation; }
    std::uint8_t GetEnvMapping() override { return m_envMapping; }
    std::uint8_t GetSpecularMode() override { return m_specularMode; }
    std::uint8_t GetSkyDome() override { return m_skyDome; }
    std::uint8_t GetZOffset() override { return m_zOffset; }
    std::uint8_t GetGrayscale() override { return m_grayscale; }
    std::uint8_t GetEdge() override { return m_edge; }
    std::uint8_t GetDrawInstancing() override { return m_drawInstancing; }
    std::uint8_t GetShadeOffG() override { return m_shadeOffG; }
    std::uint8_t GetShadeOffW() override { return m_shadeOffW; }
    int GetShadeOffSize() override { return m_shadeOffSize; }

    // Not part of the overridden interface, so it can be read only through this class.
    std::uint8_t GetAlphaTest() const { return m_alphaTest; }

    // Compares all fields, the alpha-test flag and the level included.
    bool Equals(const CShaderParam& other) const;
    // Takes over the alpha-test flag as well, unlike the constructor above, which is given it
    // separately.
    void CopyFrom(const CShaderParam& other) { *this = other; }
    void Reset() { *this = CShaderParam(); }
    // The setters start from a reset object, so anything set before the call is lost, the
    // alpha-test flag included. They always return true.
    bool SetShadeOff(std::uint8_t g, std::uint8_t w, int size);
    bool SetDOF();
    bool SetSSAO();
    bool SetBicubic();

private:
    // The setters use 20, or 30 for SetBicubic.
    int m_level = 0;
    // Selects which of the tests from IsShadowMap to IsBicubic is true.
    int m_kind = 0;
    std::uint8_t m_shadowMode = 0;
    int m_bumpMode = 0;
    std::uint8_t m_fog = 0;
    std::uint8_t m_lightMap = 0;
    std::uint8_t m_z = 0;
    std::uint8_t m_lighting = 0;
    std::uint8_t m_softFogEdge = 0;
    int m_textureLapping = 0;
    std::uint8_t m_texture = 0;
    int m_debug = 0;
    std::uint8_t m_vertexOperation = 0;
    std::uint8_t m_envMapping = 0;
    std::uint8_t m_specularMode = 0;
    std::uint8_t m_skyDome = 0;
    std::uint8_t m_zOffset = 0;
    std::uint8_t m_grayscale = 0;
    std::uint8_t m_edge = 0;
    // Holds 0 or 1 when it comes from the constructor.
    std::uint8_t m_alphaTest = 0;
    std::uint8_t m_drawInstancing = 0;
    std::uint8_t m_shadeOffG = 0;
    std::uint8_t m_shadeOffW = 0;
    // Set together with the two bytes before it by SetShadeOff; the other setters leave all three
    // at 0.
    int m_shadeOffSize = 0;
};

} // namespace graphengine
