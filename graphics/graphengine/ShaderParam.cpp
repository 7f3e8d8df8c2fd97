/*
 * Fills, compares and presets the set of values that picks a shader variant. The constructor
 * copies them through the getters of another IShaderParam, while Equals compares the stored fields
 * directly. A field added to the class has to be added to both lists here, or snapshots lose it or
 * different variants compare as equal.
 */
#include "graphics/graphengine/ShaderParam.h"

#include <tuple>

namespace graphengine {

// The alpha-test flag comes from the argument and not from source; it is stored as 1 or 0 so that
// Equals can compare it like the other bytes.
CShaderParam::CShaderParam(IShaderParam& source, bool alphaTest)
    : m_level(source.GetLevel()), m_kind(source.GetKind()), m_shadowMode(source.GetShadowMode()),
      m_bumpMode(source.GetBumpMode()), m_fog(source.GetFog()), m_lightMap(source.GetLightMap()), m_z(source.GetZ()),
      m_lighting(source.GetLighting()), m_softFogEdge(source.GetSoftFogEdge()),
      m_textureLapping(source.GetTextureLapping()), m_texture(source.GetTexture()), m_debug(source.GetDebug()),
      m_vertexOperation(source.GetVertexOperation()), m_envMapping(source.GetEnvMapping()),
      m_specularMode(source.GetSpecularMode()), m_skyDome(source.GetSkyDome()), m_zOffset(source.GetZOffset()),
      m_grayscale(source.GetGrayscale()), m_edge(source.GetEdge()), m_alphaTest(alphaTest ? 1 : 0),
      m_drawInstancing(source.GetDrawInstancing()), m_shadeOffG(source.GetShadeOffG()),
      m_shadeOffW(source.GetShadeOffW()), m_shadeOffSize(source.GetShadeOffSize())
{
}

bool CShaderParam::Equals(const CShaderParam& o) const
{
    // std::tie builds tuples of references, so comparing two objects copies no fields.
    const auto fields = [](const CShaderParam& p) {
        return std::tie(p.m_level, p.m_kind, p.m_shadowMode, p.m_bumpMode, p.m_fog, p.m_lightMap, p.m_z, p.m_lighting,
                        p.m_softFogEdge, p.m_textureLapping, p.m_texture, p.m_debug, p.m_vertexOperation,
                        p.m_envMapping, p.m_specularMode, p.m_skyDome, p.m_zOffset, p.m_grayscale, p.m_edge,
                        p.m_alphaTest, p.m_drawInstancing, p.m_shadeOffG, p.m_shadeOffW, p.m_shadeOffSize);
    };
    return fields(*this) == fields(o);
}

bool CShaderParam::SetShadeOff(std::uint8_t g, std::uint8_t w, int size)
{
    // Reset has to come first, since it would wipe the values set below. It also clears what an
    // earlier use left, so equal arguments always give equal objects.
    Reset();
    m_shadeOffG = g;
    m_shadeOffW = w;
    m_shadeOffSize = size;
    m_level = 20;
    m_kind = 2;
    return true;
}

bool CShaderParam::SetDOF()
{
    Reset();
    m_level = 20;
    m_kind = 3;
    return true;
}

bool CShaderParam::SetSSAO()
{
    Reset();
    m_level = 20;
    m_kind = 4;
    return true;
}

bool CShaderParam::SetBicubic()
{
    Reset();
    m_level = 30;
    m_kind = 5;
    return true;
}

} // namespace graphengine
