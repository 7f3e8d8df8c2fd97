#include "parts/flat/FlatSpriteView.h"

#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatName.h"
#include "parts/flat/FlatProxyData.h"

namespace partsengine {

void CFlatSpriteView::SetCG(CFlatData* data, const std::string& name, std::int32_t framesPerPicture,
                            std::int32_t playMode)
{
    if (!data)
        return;
    Clear();
    m_data.Reset(data);
    if (playMode == kFirstOnly) {
        AddPicture(name, FindTexture(name));
        return;
    }
    if (framesPerPicture <= 0)
        return;
    m_framesPerPicture = framesPerPicture;
    m_playMode = playMode;
    // A missing first picture is skipped; the numbered ones still follow.
    if (ICGSurface* first = FindTexture(name))
        AddPicture(name, first);
    const std::string stem = RemoveExtension(name);
    const std::string extension = GetFileExtension(name);
    // Every name of the walk is a texture of the Flat or a replacement, so
    // the walk ends within their number.
    for (int i = 1;; ++i) {
        const std::string numbered = FormatString("%s_%02d.%s", stem.c_str(), i, extension.c_str());
        ICGSurface* texture = FindTexture(numbered);
        if (!texture)
            break;
        AddPicture(numbered, texture);
    }
}

void CFlatSpriteView::Clear()
{
    m_pictures.clear();
    m_names.clear();
    m_data.Reset();
    m_framesPerPicture = 1;
    m_lastFrameOffset = 0;
    m_playMode = kFirstOnly;
}

ICGSurface* CFlatSpriteView::FindTexture(std::string_view name) const
{
    if (m_proxy && m_proxy->HasCGProxy(name))
        return m_proxy->GetCGTexture(name);
    return m_data->GetTexture(name);
}

void CFlatSpriteView::ShowTexture(CSpriteSurface& picture, std::string_view name, ICGSurface* texture) const
{
    if (!picture.GetSprite())
        picture.CreateSprite();
    // SetSurface sizes the holder by the whole picture.
    picture.SetSurface(texture);
    common::CRect rect;
    if (GetAtlasRect(name, rect)) {
        picture.SetArea(rect);
    }
    picture.SetMipmap(m_data->IsMipmapped(texture));
}

void CFlatSpriteView::AddPicture(const std::string& name, ICGSurface* texture)
{
    auto picture = std::make_unique<CSpriteSurface>();
    picture->textureSuspended = m_texturesSuspended;
    ShowTexture(*picture, name, texture);
    picture->SetShown(false);
    picture->GetSprite()->shown = 0;
    m_pictures.push_back(std::move(picture));
    m_names.push_back(name);
}

bool CFlatSpriteView::GetAtlasRect(std::string_view name, common::CRect& rect) const
{
    if (!m_data || (m_proxy && m_proxy->HasCGProxy(name)))
        return false;
    return m_data->GetAtlasRect(name, rect);
}

CSpriteSurface* CFlatSpriteView::ChoosePicture(std::int32_t frameOffset) const
{
    if (!m_data || m_pictures.empty())
        return nullptr;
    const std::int64_t count = static_cast<std::int64_t>(m_pictures.size());
    if (m_playMode == kFirstOnly || count == 1)
        return m_pictures.front().get();
    const std::int64_t step = frameOffset > 0 ? frameOffset / m_framesPerPicture : 0;
    std::int64_t index = 0;
    if (m_playMode == kLoop || (count == 2 && m_playMode == kBackAndForth)) {
        index = step % count;
    } else if (m_playMode == kBackAndForth) {
        const std::int64_t m = step % (2 * count - 2);
        index = m < count ? m : 2 * count - m - 2;
    } else {
        // Hold the last picture; so does every mode the format lacks.
        index = std::min(step, count - 1);
    }
    return m_pictures[static_cast<std::size_t>(index)].get();
}

void CFlatSpriteView::Update(std::int32_t frameOffset, const CPartsModelBlender& state)
{
    if (!m_data || m_pictures.empty())
        return;
    CSpriteSurface* chosen = ChoosePicture(frameOffset);
    // Only the chosen picture is drawn, so only it takes the state; the
    // others take it again when they are chosen.
    for (const auto& picture : m_pictures) {
        if (picture.get() == chosen)
            continue;
        picture->SetShown(false);
        picture->GetSprite()->shown = 0;
    }
    chosen->SetShown(true);
    // A kept state (stamped) that the picture holds already is not given
    // again.
    if (!chosen->IsApplied(state, state.shown, state.displayArea))
        chosen->ApplyBlender(state);
    m_lastFrameOffset = frameOffset;
}

void CFlatSpriteView::SetShown(bool shown)
{
    for (const auto& picture : m_pictures) {
        picture->SetShown(shown);
        if (ririduri::CSprite* sprite = picture->GetSprite())
            sprite->shown = shown ? 1 : 0;
    }
}

void CFlatSpriteView::PutIntoDrawList()
{
    for (const auto& picture : m_pictures)
        picture->AddToDrawList();
}

void CFlatSpriteView::RefreshCG(std::string_view name)
{
    if (!m_data)
        return;
    const std::string key = NormalizeFlatName(name);
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        if (NormalizeFlatName(m_names[i]) != key)
            continue;
        // The sprite keeps its shown flag and state until the next update.
        const bool shown = m_pictures[i]->IsShown();
        ShowTexture(*m_pictures[i], m_names[i], FindTexture(m_names[i]));
        m_pictures[i]->SetShown(shown);
    }
}

void CFlatSpriteView::SuspendTextures()
{
    m_texturesSuspended = true;
    for (const auto& picture : m_pictures)
        picture->SuspendTexture();
}

void CFlatSpriteView::ResumeTextures()
{
    m_texturesSuspended = false;
    for (const auto& picture : m_pictures)
        picture->ResumeTexture();
}

bool CFlatSpriteView::HitTest(float x, float y, bool alphaTest) const
{
    // A layer without a key at its frame hides its pictures, and what is
    // not seen takes no clicks.
    const CSpriteSurface* chosen = ChoosePicture(m_lastFrameOffset);
    return chosen && chosen->IsShown() && chosen->HitTest(x, y, alphaTest);
}

void CFlatSpriteView::CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const
{
    for (const auto& picture : m_pictures)
        surfaces.push_back(picture.get());
}

} // namespace partsengine
