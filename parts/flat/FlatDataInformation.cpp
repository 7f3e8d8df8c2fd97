// The information text of a Flat: what the debugger and the script show of
// its header and library.
#include "foundation/formatter/FormatString.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatTexts.h"

namespace partsengine {

namespace {

// The smallest power of two not below n: the side a texture takes in video
// memory.
std::uint64_t TextureSide(int n)
{
    std::uint64_t side = 1;
    while (side < std::uint64_t(n > 1 ? n : 1))
        side <<= 1;
    return side;
}

// A mipmap chain takes half as much again.
double Kilobytes(int width, int height, bool mipmapped)
{
    return double(TextureSide(width) * TextureSide(height)) * (mipmapped ? 0.005859375 : 0.00390625);
}

} // namespace

const std::string& CFlatData::GetInformation()
{
    if (!m_informationBuilt) {
        BuildInformation();
        m_informationBuilt = true;
    }
    return m_information;
}

void CFlatData::BuildInformation()
{
    std::string textures;
    double total = 0.0;
    for (const auto& [name, texture] : m_textures) {
        const int width = texture->GetWidth();
        const int height = texture->GetHeight();
        const bool mipmapped = IsMipmapped(texture.Get());
        const double kilobytes = Kilobytes(width, height, mipmapped);
        total += kilobytes;
        textures += FormatString(texts::kInfoTexture, name.c_str(), width, height,
                                 texture->HasAlpha() ? texts::kInfoYes : texts::kInfoNo,
                                 mipmapped ? texts::kInfoYes : texts::kInfoNo, kilobytes);
    }
    m_information = FormatString(texts::kInfoFps, m_framesPerSecond);
    m_information += FormatString(texts::kInfoViewSize, m_viewWidth, m_viewHeight);
    m_information += FormatString(texts::kInfoCameraDistance, m_cameraDistance);
    m_information += FormatString(texts::kInfoPixelsPerMetre, m_viewWidth / m_viewWidthInMetres);
    m_information += FormatString(texts::kInfoPartSize, m_partWidth, m_partHeight);
    m_information += FormatString(texts::kInfoEndFrame, GetEndFrame());
    m_information += FormatString(texts::kInfoSoundCount, GetSoundCount());
    m_information += FormatString(texts::kInfoTextureCount, GetTextureCount(), total);
    m_information += textures;
}

} // namespace partsengine
