/*
 * Keeps a layout box's type, wrapping, alignment and padding, and carries them to and from a
 * binary image and a keyed text tree. Setters and readers share one changed flag, which a
 * successful read raises even if the values are the same. The binary form has no field names, so
 * Save and Load must agree on the order, while the text form finds its values by key.
 */
#include "parts/widgets/layoutbox/GUILayoutBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/layoutbox/LayoutBoxKeys.h"

namespace partsengine {

void CGUILayoutBoxModel::SetLayoutType(int type)
{
    SetChangedField(m_layoutType, type, m_changed);
}

void CGUILayoutBoxModel::SetWrap(bool allowed, float length)
{
    // Both values are compared together, so changing either one raises the flag. The length is
    // compared exactly, without a tolerance.
    if (m_wrapAllowed == allowed && m_wrapLength == length)
        return;
    m_wrapAllowed = allowed;
    m_wrapLength = length;
    m_changed = true;
}

void CGUILayoutBoxModel::SetWrapLengthRate(bool rate)
{
    SetChangedField(m_wrapLengthIsRate, rate, m_changed);
}

void CGUILayoutBoxModel::SetAlignment(int alignment)
{
    SetChangedField(m_alignment, alignment, m_changed);
}

void CGUILayoutBoxModel::SetPadding(const SPadding& padding)
{
    SetChangedField(m_padding, padding, m_changed);
}

// Writes the layout that Load expects from version 4 on, with a float length followed by the rate
// flag. No version is written here; Load is given it by its caller.
bool CGUILayoutBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_layoutType);
    maker.WriteBool(m_wrapAllowed);
    maker.WriteFloat(m_wrapLength);
    maker.WriteBool(m_wrapLengthIsRate);
    maker.WriteInt32(m_alignment);
    maker.WriteInt32(m_padding.top);
    maker.WriteInt32(m_padding.bottom);
    maker.WriteInt32(m_padding.left);
    maker.WriteInt32(m_padding.right);
    return true;
}

// When a read fails, the fields already read keep their new values and the changed flag is not
// raised. Alignment and padding are replaced only once all five of their numbers have been read.
bool CGUILayoutBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    std::int32_t type = 0;
    if (!reader.ReadInt32(type) || !reader.ReadBool(m_wrapAllowed))
        return false;
    m_layoutType = type;
    // Before version 4 the length is a whole number, 120 becoming 120.0, and no rate flag follows
    // it. Reading one there would shift every later field, so m_wrapLengthIsRate keeps its value.
    if (version < 4) {
        std::int32_t length = 0;
        if (!reader.ReadInt32(length))
            return false;
        m_wrapLength = float(length);
    } else if (!reader.ReadFloat(m_wrapLength) || !reader.ReadBool(m_wrapLengthIsRate)) {
        return false;
    }
    std::int32_t values[5] = {};
    for (std::int32_t& value : values) {
        if (!reader.ReadInt32(value))
            return false;
    }
    m_alignment = values[0];
    m_padding = {values[1], values[2], values[3], values[4]};
    m_changed = true;
    return true;
}

bool CGUILayoutBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter lines(indent, out);
    lines.Int(kKeyLayoutType, m_layoutType);
    lines.Int(kKeyWrapAllowed, m_wrapAllowed ? 1 : 0);
    lines.Float(kKeyWrapLength, m_wrapLength);
    lines.Int(kKeyWrapLengthIsRate, m_wrapLengthIsRate ? 1 : 0);
    lines.Int(kKeyAlignment, m_alignment);
    // The order is top, bottom, left, right, as ReadEX takes it by index: 4 above and below with 8
    // at the sides gives [4, 4, 8, 8].
    lines.Line(kKeyPadding, FormatString("[%d, %d, %d, %d]", m_padding.top, m_padding.bottom, m_padding.left,
                                         m_padding.right));
    return true;
}

bool CGUILayoutBoxModel::ReadEX(int version, IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    // A missing key gives its default, so every setting is replaced and nothing of the earlier
    // state remains.
    m_layoutType = tree.GetInt(kKeyLayoutType, 0);
    // Only exactly 1 means true, matching the 1 or 0 that WriteEX puts out; a 2 reads as false.
    m_wrapAllowed = tree.GetInt(kKeyWrapAllowed, 0) == 1;
    m_wrapLength = tree.GetFloat(kKeyWrapLength, 0.0f);
    // Up to version 4 the key is not consulted and the flag becomes false. The bound differs from
    // the binary one, where version 4 already carries the flag.
    m_wrapLengthIsRate = version > 4 && tree.GetInt(kKeyWrapLengthIsRate, 0) == 1;
    m_alignment = tree.GetInt(kKeyAlignment, 0);
    const common::CEXArrayReader padding(tree.GetArray(kKeyPadding));
    m_padding = {padding.GetInt(0, 0), padding.GetInt(1, 0), padding.GetInt(2, 0), padding.GetInt(3, 0)};
    m_changed = true;
    return true;
}

} // namespace partsengine
