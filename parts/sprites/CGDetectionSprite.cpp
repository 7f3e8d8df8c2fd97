/*
 * Turns a CG into a hit mask and answers hit tests from that mask and the area, keeping no
 * picture. Load and ReadEX apply their values through SetArea and SetCG, which raise the changed
 * flag only when they take something new.
 */
#include "parts/sprites/CGDetectionSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"
#include "parts/sprites/SpriteSurface.h"

namespace partsengine {

bool CCGDetectionSprite::SetCG(const std::string& name)
{
    if (name == m_name)
        return true;
    // A CG that does not load leaves the old name and size, but no mask
    // that belongs to neither.
    m_mask.ClearAlpha();
    // A local surface: the picture is gone when the function returns, so the mask must have all it
    // needs by then.
    CSpriteSurface loaded;
    if (!loaded.LoadCG(name))
        return false;
    ISurface* surface = loaded.GetSurface();
    if (surface)
        m_mask.Take(surface->GetPixelAddress(0, 0), surface->GetPitch(), surface->GetWidth(),
                    surface->GetHeight(), surface->HasAlpha());
    else
        m_mask.Clear();
    m_name = name;
    m_changed = true;
    return true;
}

void CCGDetectionSprite::SetArea(const common::CRect& area)
{
    if (area == m_area)
        return;
    m_area = area;
    m_changed = true;
}

bool CCGDetectionSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool)
{
    return m_mask.HitTest(x, y, blender, m_area);
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteString(m_name);
    WriteRect(maker, m_area);
    return true;
}

bool CCGDetectionSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool)
{
    std::string name;
    common::CRect area;
    // Both values are read before either is applied, so an image that ends early leaves the sprite
    // as it was.
    if (!reader.ReadCString(name) || !ReadRect(reader, area))
        return false;
    SetArea(area);
    // The result is not passed on: a CG that does not load leaves the area set and does not fail
    // the load.
    SetCG(name);
    return true;
}

void CCGDetectionSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(CGNameLine(m_name));
    lines.push_back(AreaLine(m_area));
}

bool CCGDetectionSprite::ReadEX(int, IEXTreeReader* node, bool)
{
    const common::CEXTreeReader tree(node);
    SetArea(ReadAreaArray(tree, nullptr));
    SetCG(tree.GetString(kKeyCGName, ""));
    return true;
}

} // namespace partsengine
