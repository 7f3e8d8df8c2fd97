/*
 * Keeps a form's settings, holds its size within a minimum and a maximum, and carries everything
 * through binary saves and EX text. The setters raise m_changed only for a real difference, and
 * the view rebuilds its pictures when it finds the flag up. Load and ReadEX go round the setters:
 * they store what they read, raise the flag and judge the sizes last, so a false result leaves the
 * values read in place. A new field has to go into both writers and both readers.
 */
#include "parts/widgets/form/GUIFormModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/form/FormKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace partsengine {

namespace {

// The upper bound first and the lower one last, so that a minimum above
// the maximum (possible in saves and EX text) wins.
int Limit(int value, int lowest, int highest)
{
    // With a minimum of 300 and a maximum of 200, a value of 500 is first cut to 200 and then
    // raised to 300.
    return std::max(lowest, std::min(value, highest));
}

} // namespace

void CGUIFormModel::SetSize(int width, int height)
{
    SetChangedField(m_width, Limit(width, m_minimum[0], m_maximum[0]), m_changed);
    SetChangedField(m_height, Limit(height, m_minimum[1], m_maximum[1]), m_changed);
}

// The maximum is applied first and the fixed floor last: with the default limits, 10 x 3000 is
// stored as 50 x 2000. The limit itself does not raise m_changed; only a size that moves because
// of it does.
void CGUIFormModel::SetMinimumSize(int width, int height)
{
    const std::array<int, 2> minimum{std::max(std::min(width, m_maximum[0]), kLowestMinimumWidth),
                                     std::max(std::min(height, m_maximum[1]), kLowestMinimumHeight)};
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    // While folded, the height passed on is the folded one. The height to give back lies in
    // m_foldedHeight, which SetSize does not touch.
    SetSize(m_width, m_folded ? kFoldedHeight : m_height);
}

// The mirror of SetMinimumSize, with the minimum winning. With the default minimum, 100 x 9999 is
// stored as 100 x 2000, and a form 200 wide shrinks to 100 at once.
void CGUIFormModel::SetMaximumSize(int width, int height)
{
    const std::array<int, 2> maximum{std::max(m_minimum[0], std::min(width, kHighestMaximum)),
                                     std::max(m_minimum[1], std::min(height, kHighestMaximum))};
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    SetSize(m_width, m_folded ? kFoldedHeight : m_height);
}

bool CGUIFormModel::IsGrowthWithinLimit(int growth)
{
    // The client area is the form's height less the growth.
    return std::abs(std::int64_t{growth}) <= graphics::kMaxSurfaceSide;
}

bool CGUIFormModel::AreSizesWithinLimit() const
{
    // Folded, the form shows a picture of its width and the folded height.
    return graphics::AcceptSurfaceSize(m_width, m_height) && graphics::AcceptSurfaceSize(m_minimum[0], m_minimum[1]) &&
           graphics::AcceptSurfaceSize(m_maximum[0], m_maximum[1]) &&
           graphics::AcceptSurfaceSize(m_width, m_foldedHeight) && IsGrowthWithinLimit(m_titleBarGrowth);
}

void CGUIFormModel::SetTitleBarGrowth(int growth)
{
    if (!IsGrowthWithinLimit(growth))
        return;
    SetChangedField(m_titleBarGrowth, growth, m_changed);
}

void CGUIFormModel::SetIcon(const std::string& name)
{
    SetChangedField(m_icon, name, m_changed);
}

void CGUIFormModel::SetTitle(const std::string& title)
{
    SetChangedField(m_title, title, m_changed);
}

void CGUIFormModel::SetCaptionColor(int red, int green, int blue)
{
    SetChangedField(m_captionColor, {red, green, blue}, m_changed);
}

void CGUIFormModel::SetClientColor(int red, int green, int blue)
{
    SetChangedField(m_clientColor, {red, green, blue}, m_changed);
}

// A height of 200 goes to m_foldedHeight on folding, and GetShownHeight then gives 24. The view's
// updates store that shown height in m_height, so unfolding has to take the 200 from
// m_foldedHeight.
void CGUIFormModel::SetFolded(bool folded)
{
    // Needed for more than speed: folding twice would overwrite the kept height with the folded
    // one.
    if (folded == m_folded)
        return;
    m_folded = folded;
    if (folded)
        m_foldedHeight = m_height;
    else
        m_height = m_foldedHeight;
    m_changed = true;
}

void CGUIFormModel::SetCloseButtonEnabled(bool enabled)
{
    SetChangedField(m_closeButtonEnabled, enabled, m_changed);
}

// The order of the fields is the record's format and has to match Load step by step. The values
// carry no names, so a swap would shift everything after it.
bool CGUIFormModel::Save(fileimage::CFileImageMaker& maker) const
{
    for (int value : {m_closeStep, m_width, m_height, m_minimum[0], m_minimum[1], m_maximum[0], m_maximum[1]})
        maker.WriteInt32(value);
    maker.WriteBool(m_resizable);
    maker.WriteInt32(m_titleBarGrowth);
    maker.WriteString(m_icon);
    maker.WriteString(m_title);
    for (int value : m_captionColor)
        maker.WriteInt32(value);
    for (int value : m_clientColor)
        maker.WriteInt32(value);
    maker.WriteBool(m_folded);
    maker.WriteInt32(m_foldedHeight);
    maker.WriteBool(m_closeButtonEnabled);
    return true;
}

bool CGUIFormModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Reads the fields in the order given and stops at the first failure, leaving that field and
    // the later ones as they were.
    const auto ints = [&reader](std::initializer_list<int*> fields) {
        for (int* field : fields) {
            std::int32_t value = 0;
            if (!reader.ReadInt32(value))
                return false;
            *field = value;
        }
        return true;
    };
    if (!ints({&m_closeStep, &m_width, &m_height}))
        return false;
    // The version tests follow the fields' places in the record, not the order of the version
    // numbers. A version 22 record has the limits and the folding but neither the growth nor the
    // client colour.
    if (version >= 19 && (!ints({&m_minimum[0], &m_minimum[1], &m_maximum[0], &m_maximum[1]}) ||
                          !reader.ReadBool(m_resizable)))
        return false;
    if (version >= 28 && !ints({&m_titleBarGrowth}))
        return false;
    if (!reader.ReadCString(m_icon) || !reader.ReadCString(m_title) ||
        !ints({&m_captionColor[0], &m_captionColor[1], &m_captionColor[2]}))
        return false;
    if (version >= 23 && !ints({&m_clientColor[0], &m_clientColor[1], &m_clientColor[2]}))
        return false;
    if (version >= 22 &&
        (!reader.ReadBool(m_folded) || !ints({&m_foldedHeight}) || !reader.ReadBool(m_closeButtonEnabled)))
        return false;
    // Reached only when every field was read, but before the sizes are judged, so the flag is up
    // even when the result is false.
    m_changed = true;
    return AreSizesWithinLimit();
}

bool CGUIFormModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter lines(indent, out);
    // Both colours are written as arrays of three, the shape ReadEX takes them apart in.
    const auto three = [](const std::array<int, 3>& c) { return FormatString("[%d, %d, %d]", c[0], c[1], c[2]); };
    lines.Int(kKeyCloseStep, m_closeStep);
    lines.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    lines.Line(kKeyMinimumSize, FormatString("[%d, %d]", m_minimum[0], m_minimum[1]));
    lines.Line(kKeyMaximumSize, FormatString("[%d, %d]", m_maximum[0], m_maximum[1]));
    lines.Int(kKeyResizable, m_resizable ? 1 : 0);
    lines.Int(kKeyTitleBarGrowth, m_titleBarGrowth);
    // Quoted with escapes, so that a quote or a backslash in a name cannot
    // break the text.
    lines.Text(kKeyIcon, m_icon);
    lines.Text(kKeyTitle, m_title);
    lines.Line(kKeyCaptionColor, three(m_captionColor));
    lines.Line(kKeyClientColor, three(m_clientColor));
    lines.Int(kKeyFolded, m_folded ? 1 : 0);
    lines.Int(kKeyFoldedHeight, m_foldedHeight);
    lines.Int(kKeyCloseButtonEnabled, m_closeButtonEnabled ? 1 : 0);
    return true;
}

// Reads by key, so the order in the text does not matter. The second argument of each getter is
// the fallback: the limits fall back to their widest range, the close button to enabled and the
// size to 0 x 0.
bool CGUIFormModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    m_closeStep = tree.GetInt(kKeyCloseStep, 0);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    m_width = size.GetInt(0, 0);
    m_height = size.GetInt(1, 0);
    const common::CEXArrayReader minimum(tree.GetArray(kKeyMinimumSize));
    m_minimum = {minimum.GetInt(0, kLowestMinimumWidth), minimum.GetInt(1, kLowestMinimumHeight)};
    const common::CEXArrayReader maximum(tree.GetArray(kKeyMaximumSize));
    m_maximum = {maximum.GetInt(0, kHighestMaximum), maximum.GetInt(1, kHighestMaximum)};
    // Flags are numbers in the text, and only 1 counts as true; 2 reads as false.
    m_resizable = tree.GetInt(kKeyResizable, 0) == 1;
    m_titleBarGrowth = tree.GetInt(kKeyTitleBarGrowth, 0);
    m_icon = tree.GetString(kKeyIcon, "");
    m_title = tree.GetString(kKeyTitle, "");
    const common::CEXArrayReader caption(tree.GetArray(kKeyCaptionColor));
    const common::CEXArrayReader client(tree.GetArray(kKeyClientColor));
    // A missing colour component keeps the value the model already has instead of a fixed default.
    for (int i = 0; i < 3; ++i) {
        m_captionColor[std::size_t(i)] = caption.GetInt(i, m_captionColor[std::size_t(i)]);
        m_clientColor[std::size_t(i)] = client.GetInt(i, m_clientColor[std::size_t(i)]);
    }
    m_folded = tree.GetInt(kKeyFolded, 0) == 1;
    m_foldedHeight = tree.GetInt(kKeyFoldedHeight, 0);
    m_closeButtonEnabled = tree.GetInt(kKeyCloseButtonEnabled, 1) == 1;
    m_changed = true;
    return AreSizesWithinLimit();
}

} // namespace partsengine
