/*
 * Holds a panel's size, colour and edge fade widths, and carries them to and from a binary record
 * and an EX text. Edits and loads raise one shared changed flag; the panel view polls it on
 * update, lowers it and redraws its picture from these values. The binary form has no keys, so its
 * reader and writer must agree on the order of the values.
 */
#include "parts/widgets/panel/GUIPanelModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/panel/PanelKeys.h"

#include <algorithm>
#include <climits>

namespace partsengine {

void CGUIPanelModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed);
}

void CGUIPanelModel::SetColor(int red, int green, int blue, int alpha)
{
    SetChangedField(m_color, {red, green, blue, alpha}, m_changed);
}

int CGUIPanelModel::GetAlphaGradation(int side) const
{
    return side >= 0 && side < 4 ? m_gradation[std::size_t(side)] : 0;
}

void CGUIPanelModel::SetAlphaGradation(int side, int width)
{
    if (side < 0 || side >= 4 || m_gradation[std::size_t(side)] == width)
        return;
    // Negative widths collapse to 0, which the view takes as no fade on that side: -3 is stored as
    // 0, 12 stays 12.
    m_gradation[std::size_t(side)] = width < 1 ? 0 : width;
    m_changed = true;
}

// Unlike SetSize, this checks no surface limit, so the size can leave the drawable range; the view
// then keeps its old picture.
void CGUIPanelModel::Grow(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Worked wide: a damaged size must not overflow.
    const auto add = [](int value, int delta) {
        // The sum is clamped before narrowing: INT_MAX plus 10 stays INT_MAX instead of wrapping
        // to a negative size.
        return int(std::clamp<long long>(static_cast<long long>(value) + delta, INT_MIN, INT_MAX));
    };
    m_width = add(m_width, dx);
    m_height = add(m_height, dy);
    m_changed = true;
}

bool CGUIPanelModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_width);
    maker.WriteInt32(m_height);
    for (int value : m_color)
        maker.WriteInt32(value);
    for (int value : m_gradation)
        maker.WriteInt32(value);
    return true;
}

bool CGUIPanelModel::Load(fileimage::CFileImageAnalyser& reader)
{
    // The table follows the order Save writes: size, colour, then fades. Change one and the other
    // must change with it.
    int* fields[10] = {&m_width,       &m_height,      &m_color[0],     &m_color[1],     &m_color[2],
                       &m_color[3],    &m_gradation[0], &m_gradation[1], &m_gradation[2], &m_gradation[3]};
    for (int* field : fields) {
        std::int32_t value = 0;
        if (!reader.ReadInt32(value))
            return false;
        *field = value;
    }
    // Set before the size check, so a rejected size still leaves the model marked for redrawing.
    m_changed = true;
    // A picture beyond the surface limits is a damaged record.
    return graphics::AcceptSurfaceSize(m_width, m_height);
}

bool CGUIPanelModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter lines(indent, out);
    lines.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    lines.Line(kKeyPanelColor, FormatString("[%d, %d, %d, %d]", m_color[0], m_color[1], m_color[2], m_color[3]));
    lines.Line(kKeyAlphaGradation, FormatString("[%d, %d, %d, %d]", m_gradation[0], m_gradation[1], m_gradation[2],
                                                m_gradation[3]));
    return true;
}

bool CGUIPanelModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    m_width = size.GetInt(0, 0);
    m_height = size.GetInt(1, 0);
    const common::CEXArrayReader color(tree.GetArray(kKeyPanelColor));
    const common::CEXArrayReader gradation(tree.GetArray(kKeyAlphaGradation));
    // An entry the text lacks is read as 0, not as the member's initial value.
    for (int i = 0; i < 4; ++i) {
        m_color[std::size_t(i)] = color.GetInt(i, 0);
        m_gradation[std::size_t(i)] = gradation.GetInt(i, 0);
    }
    m_changed = true;
    return graphics::AcceptSurfaceSize(m_width, m_height);
}

} // namespace partsengine
