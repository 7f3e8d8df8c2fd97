/*
 * Writes the values of a labelled widget and raises the change mark only when something differs,
 * so setting the same value again leaves the mark as it was. Plain fields go through Set, while
 * size and font use helpers that do their own comparing.
 */
#include "parts/widgets/LabelledWidgetModel.h"

#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/ChangedField.h"

namespace partsengine {

CLabelledWidgetModel::CLabelledWidgetModel(int width, int height, int textPosition, int textGrey)
    : m_width(width), m_height(height), m_textPosition(textPosition)
{
    // One grey level fills all three colour channels, with alpha 255: 40 gives 40, 40, 40, 255.
    m_textProperty.color = SColor{textGrey, textGrey, textGrey, 255};
}

void CLabelledWidgetModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed);
}

void CLabelledWidgetModel::Grow(int dx, int dy)
{
    GrowChangedSize(m_width, m_height, dx, dy, m_changed);
}

void CLabelledWidgetModel::SetEnabled(bool enabled)
{
    Set(m_enabled, enabled);
}

void CLabelledWidgetModel::SetButtonColor(int red, int green, int blue)
{
    // Each channel is compared by itself: going from 200, 200, 200 to 200, 180, 200 writes only
    // green, and that alone marks the model.
    Set(m_red, red);
    Set(m_green, green);
    Set(m_blue, blue);
}

void CLabelledWidgetModel::SetTextProperty(const textsurface::CTextSurfaceProperty& property)
{
    if (!SameTextProperty(m_textProperty, property)) {
        m_textProperty = property;
        m_changed = true;
    }
}

void CLabelledWidgetModel::SetText(const std::string& text)
{
    Set(m_text, text);
}

void CLabelledWidgetModel::SetTextPosition(int position)
{
    Set(m_textPosition, position);
}

void CLabelledWidgetModel::SetCharSpacing(int spacing)
{
    Set(m_charSpacing, spacing);
}

void CLabelledWidgetModel::SetLineSpacing(int spacing)
{
    Set(m_lineSpacing, spacing);
}

} // namespace partsengine
