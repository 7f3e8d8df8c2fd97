/*
 * Keeps one filled picture for each colour and holds one counted reference to it. Calls to Need
 * merge the stretches of a colour into one request, Settle turns the requests into the new list of
 * pictures, and Show then points a sprite at the top-left part of the one it asks for. Show also
 * works without that preparation, filling or enlarging a picture on the spot.
 */
#include "parts/sprites/text/HighlightPictures.h"

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>

namespace partsengine {

// The pointer leads into the vector itself, so it holds only until that vector next grows or is
// cleared.
CHighlightPictures::SPicture* CHighlightPictures::Find(std::vector<SPicture>& pictures, int red, int green, int blue)
{
    const auto found =
        std::find_if(pictures.begin(), pictures.end(), [&](const SPicture& p) { return p.Is(red, green, blue); });
    return found != pictures.end() ? &*found : nullptr;
}

bool CHighlightPictures::Fill(SPicture& picture)
{
    // Filled as a highlight's own picture always was; the sprites that show
    // the one it replaces keep that while they live.
    CSpriteSurface maker;
    if (!maker.CreateFilled(picture.width, picture.height, picture.red, picture.green, picture.blue, 255))
        return false;
    ISurface* made = maker.GetSurface();
    // The picture takes a reference of its own, since the local maker is gone when this returns.
    // The old surface is released only after filling worked, so a failure leaves the picture as it
    // was.
    made->AddRef();
    if (picture.surface)
        picture.surface->Release();
    picture.surface = made;
    return true;
}

void CHighlightPictures::Need(int width, int height, int red, int green, int blue)
{
    if (width < 1 || height < 1)
        return;
    if (SPicture* need = Find(m_needs, red, green, blue)) {
        // Width and height grow separately: stretches of 100x20 and 40x30 ask for one picture of
        // 100x30.
        need->width = std::max(need->width, width);
        need->height = std::max(need->height, height);
        return;
    }
    m_needs.push_back({red, green, blue, width, height, nullptr});
}

void CHighlightPictures::Settle()
{
    std::vector<SPicture> settled;
    settled.reserve(m_needs.size());
    for (SPicture need : m_needs) {
        // The one of the colour kept, when it has the size.
        if (SPicture* kept = Find(m_pictures, need.red, need.green, need.blue);
            kept && kept->width == need.width && kept->height == need.height) {
            // The swap leaves null in the old list, so the Clear below does not release the
            // surface that moves on.
            std::swap(need.surface, kept->surface);
        } else if (!Fill(need)) {
            // Show tries again for each stretch.
            continue;
        }
        settled.push_back(need);
    }
    m_needs.clear();
    Clear();
    m_pictures = std::move(settled);
}

bool CHighlightPictures::Show(CSpriteSurface& sprite, int width, int height, int red, int green, int blue)
{
    if (width < 1 || height < 1)
        return false;
    SPicture* picture = Find(m_pictures, red, green, blue);
    if (!picture) {
        SPicture made{red, green, blue, width, height, nullptr};
        if (!Fill(made))
            return false;
        picture = &m_pictures.emplace_back(made);
    } else if (picture->width < width || picture->height < height) {
        // Works on a copy, so that a failed Fill leaves the kept picture with its old size and
        // surface. Each side only grows: a 100x20 picture asked for 50x30 becomes 100x30.
        SPicture larger = *picture;
        larger.width = std::max(width, picture->width);
        larger.height = std::max(height, picture->height);
        if (!Fill(larger))
            return false;
        *picture = larger;
    }
    sprite.SetSurface(picture->surface);
    sprite.SetArea(common::CRect(0, 0, width, height));
    return true;
}

void CHighlightPictures::Clear()
{
    for (const SPicture& picture : m_pictures)
        if (picture.surface)
            picture.surface->Release();
    m_pictures.clear();
}

} // namespace partsengine
