#include "host/mainwindow/InputString.h"

#include "foundation/common/PathString.h"
#include "platform/Window.h"

#include <cstdlib>

namespace mainwindow {

namespace {

// The face field of a logical font holds 31 bytes and its terminator; a
// longer name is cut there, before a character that would not fit whole.
constexpr std::size_t kMaxFaceBytes = 31;

std::string CutFace(const std::string& face)
{
    std::size_t end = 0;
    while (end < face.size()) {
        const std::size_t next = end + (IsShiftJISLeadByte(static_cast<unsigned char>(face[end])) ? 2 : 1);
        if (next > kMaxFaceBytes || next > face.size())
            break;
        end = next;
    }
    return face.substr(0, end);
}

} // namespace

void CInputString::AppendText(const char* text)
{
    if (m_accepting && text)
        m_text += text;
}

void CInputString::Begin()
{
    m_accepting = true;
    ClearText();
}

void CInputString::SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY)
{
    if (offsetX == m_offsetX && offsetY == m_offsetY && scaleX == m_scaleX && scaleY == m_scaleY)
        return;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    Reapply();
}

void CInputString::Reapply()
{
    if (m_fontSet)
        ApplyFont();
    PlaceCompositionArea();
}

void CInputString::SetCompositionFont(int height, const char* face, int weight)
{
    const std::string name = face ? face : "";
    if (m_fontSet && height == m_fontHeight && name == m_fontFace && weight == m_fontWeight)
        return;
    m_fontHeight = height;
    m_fontFace = name;
    m_fontWeight = weight;
    m_fontSet = true;
    ApplyFont();
    PlaceCompositionArea();
}

void CInputString::ApplyFont()
{
    // An unscaled view keeps the height exactly as given.
    const int height = m_scaleX == 1.0f ? m_fontHeight : static_cast<int>(static_cast<float>(m_fontHeight) * m_scaleX);
    m_applied = {-height, CutFace(m_fontFace), m_fontWeight};
}

void CInputString::SetCompositionPos(int x, int y)
{
    if (m_positionSet && x == m_positionX && y == m_positionY)
        return;
    m_positionX = x;
    m_positionY = y;
    m_positionSet = true;
    PlaceCompositionArea();
}

// The composition is drawn at the position's point on the display, one
// line of the font high; nothing is placed before a position was given.
void CInputString::PlaceCompositionArea()
{
    if (!m_positionSet)
        return;
    platform::SRect area;
    area.left = static_cast<int>(static_cast<float>(m_positionX) * m_scaleX) + m_offsetX;
    area.top = static_cast<int>(static_cast<float>(m_positionY) * m_scaleY) + m_offsetY;
    area.right = area.left + 1;
    area.bottom = area.top + std::abs(m_applied.height);
    platform::SetTextInputRect(m_window, area);
}

void CInputString::CloseIME()
{
    platform::CancelTextComposition(m_window);
    m_open = false;
}

bool CInputString::HasCandidates()
{
    m_candidates.clear();
    return !m_candidates.empty();
}

} // namespace mainwindow
