/*
 * Holds one source surface and, from reduction level 1 on, a smaller copy made from it by the
 * resource manager. Loading and SetSurface follow the same path: release the old surfaces, take
 * the new source, build the reduced copy, then set the name. Size and alpha are answered from the
 * source, so they do not change with the level.
 */
#include "engine3d/core/GameTexture.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelResourceManager.h"
#include "foundation/formatter/FormatString.h"

#include <zlib.h>

namespace sealengine {

namespace {

bool IsPowerOfTwo(int size)
{
    // A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass the
    // bit test, hence the size check.
    return size > 0 && (size & (size - 1)) == 0;
}

} // namespace

bool CGameTexture::LoadForm(bool normalMap, const std::string& name, const std::string& alphaName)
{
    if (!m_manager)
        return false;
    Release();
    common::CInterfacePtr<ISurface> surface;
    if (!alphaName.empty())
        surface = m_manager->GetAlphaMergedSurface(name, alphaName, normalMap);
    else
        surface = normalMap ? m_manager->GetNormalMapSurface(name) : m_manager->GetTextureSurface(name);
    if (!surface.Get())
        return false;
    m_source = surface;
    if (!UpdateReduced())
        return false;
    // An odd size is only reported; the texture still loads.
    if (!IsPowerOfTwoSize())
        ReportError(FormatString(normalMap ? texts::kNormalTextureNotPowerOfTwo : texts::kTextureNotPowerOfTwo,
                                 name.c_str()));
    SetName(name);
    return true;
}

bool CGameTexture::SetSurface(ISurface* surface, const std::string& name)
{
    Release();
    m_source.Assign(surface);
    if (!UpdateReduced())
        return false;
    SetName(name);
    return true;
}

// The only place that sets the name or its CRC, which keeps the two in step.
void CGameTexture::SetName(const std::string& name)
{
    m_name = name;
    m_nameCrc = name.empty() ? 0
                             : static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name.data()),
                                                                static_cast<uInt>(name.size())));
}

common::CInterfacePtr<ISurface> CGameTexture::GetSurface() const
{
    // Does not fall back to the source when the reduced copy is missing. After SetReductionLevel,
    // UpdateReduced must run before this matches the new level.
    return m_reductionLevel >= 1 ? m_reduced : m_source;
}

int CGameTexture::GetWidth() const
{
    ISurface* source = m_source.Get();
    return source ? source->GetWidth() : 0;
}

int CGameTexture::GetHeight() const
{
    ISurface* source = m_source.Get();
    return source ? source->GetHeight() : 0;
}

bool CGameTexture::HasAlpha() const
{
    ISurface* source = m_source.Get();
    return source && source->HasAlpha();
}

bool CGameTexture::IsPowerOfTwoSize() const
{
    ISurface* source = m_source.Get();
    return source && IsPowerOfTwo(source->GetWidth()) && IsPowerOfTwo(source->GetHeight());
}

bool CGameTexture::UpdateReduced()
{
    if (!m_manager)
        return false;
    // Released first, so that level 0 keeps no copy and a failed rebuild leaves no outdated one.
    m_reduced.Release();
    if (m_reductionLevel <= 0)
        return true;
    m_reduced.Reset(m_manager->CreateReducedSurface(m_source.Get(), m_reductionLevel));
    return m_reduced.IsSet();
}

// Name, CRC and reduction level stay, so a later load uses the same level.
void CGameTexture::Release()
{
    m_reduced.Release();
    m_source.Release();
}

} // namespace sealengine
