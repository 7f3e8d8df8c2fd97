#include "parts/sprites/text/HighlightPictures.h"

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>

namespace partsengine {

bool CHighlightPictures::Show(CSpriteSurface& sprite, int width, int height, int red, int green, int blue)
{
    if (width < 1 || height < 1)
        return false;
    auto picture = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const SPicture& p) {
        return p.red == red && p.green == green && p.blue == blue;
    });
    if (picture == m_pictures.end() || picture->surface->GetWidth() < width ||
        picture->surface->GetHeight() < height) {
        const bool known = picture != m_pictures.end();
        const int w = known ? std::max(width, picture->surface->GetWidth()) : width;
        const int h = known ? std::max(height, picture->surface->GetHeight()) : height;
        // Filled as a highlight's own picture always was; the sprites that
        // show the smaller one keep it while they live.
        CSpriteSurface maker;
        if (!maker.CreateFilled(w, h, red, green, blue, 255))
            return false;
        ISurface* made = maker.GetSurface();
        made->AddRef();
        if (known) {
            picture->surface->Release();
            picture->surface = made;
        } else {
            picture = m_pictures.insert(m_pictures.end(), SPicture{red, green, blue, made});
        }
    }
    sprite.SetSurface(picture->surface);
    sprite.SetArea(common::CRect(0, 0, width, height));
    return true;
}

void CHighlightPictures::ReleasePictures()
{
    for (const SPicture& picture : m_pictures)
        picture.surface->Release();
    m_pictures.clear();
}

} // namespace partsengine
