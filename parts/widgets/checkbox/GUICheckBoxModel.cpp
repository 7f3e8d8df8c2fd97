/*
 * Holds a check box's state and look and carries them to and from binary records and EX text.
 * Picture names are not stored but put together on request from a base name, an optional override
 * and a state suffix, so loading can write the base names directly. Binary records are read by
 * position, with version checks for fields that older records lack, while EX text is read by key
 * with a default for each. Both ways of reading bypass the setters and therefore set the change
 * mark themselves.
 */
#include "parts/widgets/checkbox/GUICheckBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/WidgetKeys.h"

#include <vector>

namespace partsengine {

namespace {

// Indexed by EPicture, so the order has to follow that enum.
constexpr const char* kSuffixes[CGUICheckBoxModel::kPictureCount] = {kSuffixNormal, kSuffixOnCursor, kSuffixDown,
                                                                      kSuffixDisabled};

// The base that is set, or the usual one; nothing at all without the
// widget's own name.
std::string PictureName(const std::string& name, const std::string& override, const std::string& usual,
                        CGUICheckBoxModel::EPicture picture)
{
    if (name.empty())
        return {};
    // The state suffix is added to an override as well, so an override is a base name and not the
    // name of one finished picture.
    return (override.empty() ? usual : override) + kSuffixes[picture];
}

} // namespace

CGUICheckBoxModel::CGUICheckBoxModel() : CLabelledWidgetModel(16, 16, 4, 255) {}

void CGUICheckBoxModel::SetChecked(bool checked)
{
    Set(m_checked, checked);
}

void CGUICheckBoxModel::SetCGName(const std::string& name)
{
    Set(m_cgName, name);
}

void CGUICheckBoxModel::SetOverrideCGName(const std::string& name)
{
    // The override is kept while the CG name is empty but shows no effect until a CG name is set.
    Set(m_overrideCGName, name);
}

void CGUICheckBoxModel::SetOverrideCheckedCGName(const std::string& name)
{
    Set(m_overrideCheckedCGName, name);
}

void CGUICheckBoxModel::SetFlatName(const std::string& name)
{
    Set(m_flatName, name);
}

void CGUICheckBoxModel::SetOverrideFlatName(const std::string& name)
{
    Set(m_overrideFlatName, name);
}

void CGUICheckBoxModel::SetOverrideCheckedFlatName(const std::string& name)
{
    Set(m_overrideCheckedFlatName, name);
}

void CGUICheckBoxModel::SetButtonMode(bool on)
{
    Set(m_buttonMode, on);
}

std::string CGUICheckBoxModel::GetCGPictureName(EPicture picture) const
{
    return PictureName(m_cgName, m_overrideCGName, m_cgName, picture);
}

std::string CGUICheckBoxModel::GetCheckedCGPictureName(EPicture picture) const
{
    // The checked suffix belongs to the usual base only. With the name "box" and no override the
    // base is "box" plus that suffix; with the override "tick" it is just "tick".
    return PictureName(m_cgName, m_overrideCheckedCGName, m_cgName + kSuffixChecked, picture);
}

std::string CGUICheckBoxModel::GetFlatPictureName(EPicture picture) const
{
    // Depends on the Flat name alone; a CG name does not stand in for an empty one.
    return PictureName(m_flatName, m_overrideFlatName, m_flatName, picture);
}

std::string CGUICheckBoxModel::GetCheckedFlatPictureName(EPicture picture) const
{
    return PictureName(m_flatName, m_overrideCheckedFlatName, m_flatName + kSuffixChecked, picture);
}

bool CGUICheckBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    // This order is the layout Load expects of a record of version 37 or later. A field added or
    // moved here needs the same step there, with a version check for older records.
    maker.WriteInt32(m_width);
    maker.WriteInt32(m_height);
    maker.WriteBool(m_enabled);
    maker.WriteBool(m_checked);
    maker.WriteInt32(m_red);
    maker.WriteInt32(m_green);
    maker.WriteInt32(m_blue);
    SaveTextProperty(maker, m_textProperty);
    maker.WriteString(m_cgName);
    maker.WriteString(m_overrideCGName);
    maker.WriteString(m_overrideCheckedCGName);
    maker.WriteString(m_flatName);
    maker.WriteString(m_overrideFlatName);
    maker.WriteString(m_overrideCheckedFlatName);
    maker.WriteString(m_text);
    maker.WriteInt32(m_textPosition);
    maker.WriteBool(m_buttonMode);
    maker.WriteInt32(m_charSpacing);
    maker.WriteInt32(m_lineSpacing);
    return true;
}

bool CGUICheckBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Values go straight into the model, so after a false return the fields read before the record
    // ended already hold their new values.
    if (!reader.ReadInt32(m_width) || !reader.ReadInt32(m_height))
        return false;
    // The version is tested first so that no byte is consumed from an older record. At version 15
    // the next byte is already the checked flag, and the enabled flag stays as it was.
    if (version >= 16 && !reader.ReadBool(m_enabled))
        return false;
    if (!reader.ReadBool(m_checked) || !reader.ReadInt32(m_red) || !reader.ReadInt32(m_green) ||
        !reader.ReadInt32(m_blue) || !LoadTextProperty(reader, m_textProperty) || !reader.ReadCString(m_cgName))
        return false;
    // The CG overrides sit between the CG name and the Flat name, and the Flat overrides follow
    // the Flat name, hence two separate checks for 37. A version 20 record has the Flat name but
    // neither pair, and the model's overrides are then left unchanged.
    if (version >= 37 && (!reader.ReadCString(m_overrideCGName) || !reader.ReadCString(m_overrideCheckedCGName)))
        return false;
    if (version >= 2 && !reader.ReadCString(m_flatName))
        return false;
    if (version >= 37 &&
        (!reader.ReadCString(m_overrideFlatName) || !reader.ReadCString(m_overrideCheckedFlatName)))
        return false;
    if (!reader.ReadCString(m_text) || !reader.ReadInt32(m_textPosition) || !reader.ReadBool(m_buttonMode) ||
        !reader.ReadInt32(m_charSpacing) || !reader.ReadInt32(m_lineSpacing))
        return false;
    // The reads above do not go through the setters, so nothing else would tell the view to
    // rebuild.
    m_changed = true;
    return true;
}

bool CGUICheckBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    // The enabled flag has a key constant of its own here, not the kKeyEnabled of the button;
    // ReadEX looks it up under the same one.
    w.Int(kKeyEnabledState, m_enabled);
    w.Int(kKeyCheckState, m_checked);
    w.Line(kKeyButtonColor, FormatString("[%d, %d, %d]", m_red, m_green, m_blue));
    std::vector<std::string> font;
    AppendTextPropertyLines(m_textProperty, font);
    for (const std::string& line : font)
        w.Append(line);
    w.Text(kKeyCGName, m_cgName);
    w.Text(kKeyOverrideCGName, m_overrideCGName);
    w.Text(kKeyOverrideCheckedCGName, m_overrideCheckedCGName);
    w.Text(texts::kKeyFlatName, m_flatName);
    w.Text(kKeyOverrideFlatName, m_overrideFlatName);
    w.Text(kKeyOverrideCheckedFlatName, m_overrideCheckedFlatName);
    w.Text(kKeyText, m_text);
    w.Int(kKeyTextPosition, m_textPosition);
    w.Int(kKeyButtonMode, m_buttonMode);
    w.Int(kKeyTextSpacing, m_charSpacing);
    w.Int(kKeyLeading, m_lineSpacing);
    return true;
}

void CGUICheckBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    // Each element has its own default, so a size array holding only 40 reads as 40 x 16.
    m_width = size.GetInt(0, 16);
    m_height = size.GetInt(1, 16);
    // A missing key means enabled, unlike for a button, but a value that is present has to be
    // exactly 1.
    m_enabled = tree.GetInt(kKeyEnabledState, 1) == 1;
    m_checked = tree.GetInt(kKeyCheckState, 0) == 1;
    const common::CEXArrayReader colour(tree.GetArray(kKeyButtonColor));
    // A missing colour becomes (200, 200, 200), where a button's would become (0, 0, 0).
    m_red = colour.GetInt(0, 200);
    m_green = colour.GetInt(1, 200);
    m_blue = colour.GetInt(2, 200);
    // The fallback is a freshly made property, not the model's current one, so the earlier font is
    // not handed in as the default.
    m_textProperty = ReadTextPropertyEX(tree, textsurface::CTextSurfaceProperty());
    m_cgName = tree.GetString(kKeyCGName, "");
    m_overrideCGName = tree.GetString(kKeyOverrideCGName, "");
    m_overrideCheckedCGName = tree.GetString(kKeyOverrideCheckedCGName, "");
    // Plain assignment is enough for all six names, as no derived names are stored that would have
    // to follow.
    m_flatName = tree.GetString(texts::kKeyFlatName, "");
    m_overrideFlatName = tree.GetString(kKeyOverrideFlatName, "");
    m_overrideCheckedFlatName = tree.GetString(kKeyOverrideCheckedFlatName, "");
    m_text = tree.GetString(kKeyText, "");
    // Position 4 is the left column, (4 - 1) % 3 = 0, in the middle row, (4 - 1) / 3 = 1.
    m_textPosition = tree.GetInt(kKeyTextPosition, 4);
    m_buttonMode = tree.GetInt(kKeyButtonMode, 0) == 1;
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_lineSpacing = tree.GetInt(kKeyLeading, 0);
    // Set even if every value came out the same, since nothing above compares old with new.
    m_changed = true;
}

} // namespace partsengine
