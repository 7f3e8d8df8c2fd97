/*
 * Holds what a button looks like and carries it to and from binary records and EX text. Setting a
 * base name derives its four picture names at once, so the view can fetch each by reference.
 * Binary records are read purely by position, so Save and Load have to list the fields in the same
 * order, while EX text is found by key. Changes made here set m_changed, which the view checks on
 * its next update to decide on a rebuild.
 */
#include "parts/widgets/button/GUIButtonModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/WidgetKeys.h"

namespace partsengine {

std::array<std::string, 4> MakeStatePictureNames(const std::string& name)
{
    // Without this check an empty base would yield the bare suffixes, which would pass for real
    // picture names.
    if (name.empty())
        return {};
    // The order is that of EPicture, whose values index the array.
    return {name + kSuffixNormal, name + kSuffixOnCursor, name + kSuffixDown, name + kSuffixDisabled};
}

// Black text, unlike the text sprites' white default.
CGUIButtonModel::CGUIButtonModel() : CLabelledWidgetModel(200, 30, 5, 0) {}

void CGUIButtonModel::SetCGName(const std::string& name)
{
    // Setting the same name again leaves the change mark alone and so costs no rebuild.
    if (name == m_cgName)
        return;
    m_cgName = name;
    m_cgPictures = MakeStatePictureNames(name);
    m_changed = true;
}

void CGUIButtonModel::SetFlatName(const std::string& name)
{
    if (name == m_flatName)
        return;
    m_flatName = name;
    m_flatPictures = MakeStatePictureNames(name);
    m_changed = true;
}

void CGUIButtonModel::SetPainters(IAddConstructionPartsProcess* normal, IAddConstructionPartsProcess* onCursor,
                                  IAddConstructionPartsProcess* pressed, IAddConstructionPartsProcess* disabled)
{
    // Stored in EPicture order. Nothing is compared here, so a call with the same painters still
    // asks for a rebuild.
    m_painters = {normal, onCursor, pressed, disabled};
    m_changed = true;
}

bool CGUIButtonModel::Save(fileimage::CFileImageMaker& maker) const
{
    // Only the base names are written; Load derives the picture names from them again.
    maker.WriteInt32(m_width);
    maker.WriteInt32(m_height);
    maker.WriteBool(m_enabled);
    maker.WriteInt32(m_red);
    maker.WriteInt32(m_green);
    maker.WriteInt32(m_blue);
    SaveTextProperty(maker, m_textProperty);
    maker.WriteString(m_cgName);
    maker.WriteString(m_flatName);
    maker.WriteString(m_text);
    maker.WriteInt32(m_textPosition);
    maker.WriteInt32(m_charSpacing);
    maker.WriteInt32(m_lineSpacing);
    return true;
}

bool CGUIButtonModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Both numbers go into locals first, so a record that ends inside the size leaves the old
    // width and height together.
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt32(width) || !reader.ReadInt32(height))
        return false;
    m_width = width;
    m_height = height;
    if (!reader.ReadBool(m_enabled) || !reader.ReadInt32(m_red) || !reader.ReadInt32(m_green) ||
        !reader.ReadInt32(m_blue) || !LoadTextProperty(reader, m_textProperty))
        return false;
    std::string name;
    if (!reader.ReadCString(name))
        return false;
    // The setter is used because it also renews the four derived names.
    SetCGName(name);
    // A version 1 record goes straight from the CG name to the text. Reading a Flat name there
    // would swallow the text and shift every later field; the model keeps the Flat name it had.
    if (version >= 2) {
        if (!reader.ReadCString(name))
            return false;
        SetFlatName(name);
    }
    if (!reader.ReadCString(m_text) || !reader.ReadInt32(m_textPosition) || !reader.ReadInt32(m_charSpacing) ||
        !reader.ReadInt32(m_lineSpacing))
        return false;
    // The name setters mark a change only when a name differs, so the other fields need the mark
    // set here.
    m_changed = true;
    return true;
}

bool CGUIButtonModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    w.Int(kKeyEnabled, m_enabled);
    w.Line(kKeyButtonColor, FormatString("[%d, %d, %d]", m_red, m_green, m_blue));
    std::vector<std::string> font;
    AppendTextPropertyLines(m_textProperty, font);
    for (const std::string& line : font)
        w.Append(line);
    w.Text(kKeyCGName, m_cgName);
    w.Text(texts::kKeyFlatName, m_flatName);
    w.Text(kKeyText, m_text);
    w.Int(kKeyTextPosition, m_textPosition);
    w.Int(kKeyTextSpacing, m_charSpacing);
    w.Int(kKeyLeading, m_lineSpacing);
    return true;
}

void CGUIButtonModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    m_width = size.GetInt(0, 0);
    m_height = size.GetInt(1, 0);
    // Only the value 1 enables the button; a 2 counts as disabled just like a 0.
    m_enabled = tree.GetInt(kKeyEnabled, 0) == 1;
    const common::CEXArrayReader colour(tree.GetArray(kKeyButtonColor));
    m_red = colour.GetInt(0, 0);
    m_green = colour.GetInt(1, 0);
    m_blue = colour.GetInt(2, 0);
    m_textProperty = ReadTextPropertyEX(tree);
    SetCGName(tree.GetString(kKeyCGName, ""));
    SetFlatName(tree.GetString(texts::kKeyFlatName, ""));
    m_text = tree.GetString(kKeyText, "");
    m_textPosition = tree.GetInt(kKeyTextPosition, 0);
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_lineSpacing = tree.GetInt(kKeyLeading, 0);
    m_changed = true;
}

} // namespace partsengine
