#include "foundation/win32only/Font.h"

namespace win32only {

namespace {
constexpr std::size_t kMaxFaceName = 31;
}

bool CFont::Create()
{
    m_font.reset();
    // The weight does not change the glyphs: the text renderers thicken
    // characters themselves and ask for weight 0.
    m_font = platform::CTextFont::Create(std::string_view(m_faceName).substr(0, kMaxFaceName), m_height);
    return m_font != nullptr;
}

} // namespace win32only
