/*
 * Makes, writes and reads one tagged value. The factories set the kind together with its field and
 * leave the other fields at their defaults. Save writes the kind first because Load picks the
 * matching read by it, so a new kind needs a case in both switches.
 */
#include "parts/core/GUIMessageVariable.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <utility>

namespace partsengine {

CGUIMessageVariable CGUIMessageVariable::Int(std::int32_t value)
{
    CGUIMessageVariable v;
    v.m_kind = kInt;
    v.m_int = value;
    return v;
}

CGUIMessageVariable CGUIMessageVariable::Float(float value)
{
    CGUIMessageVariable v;
    v.m_kind = kFloat;
    v.m_float = value;
    return v;
}

CGUIMessageVariable CGUIMessageVariable::Bool(bool value)
{
    CGUIMessageVariable v;
    v.m_kind = kBool;
    v.m_bool = value;
    return v;
}

// Taken by value and moved in, so a temporary text is not copied again.
CGUIMessageVariable CGUIMessageVariable::String(std::string value)
{
    CGUIMessageVariable v;
    v.m_kind = kString;
    v.m_string = std::move(value);
    return v;
}

void CGUIMessageVariable::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_kind);
    switch (m_kind) {
    case kInt:
        maker.WriteInt32(m_int);
        break;
    case kFloat:
        maker.WriteFloat(m_float);
        break;
    case kBool:
        maker.WriteBool(m_bool);
        break;
    case kString:
        maker.WriteString(m_string);
        break;
    default:
        break;
    }
}

bool CGUIMessageVariable::Load(fileimage::CFileImageAnalyser& reader)
{
    // The kind is replaced before its value is read, so a failed load can leave the new kind with
    // the old value.
    if (!reader.ReadInt32(m_kind))
        return false;
    switch (m_kind) {
    case kInt:
        return reader.ReadInt32(m_int);
    case kFloat:
        return reader.ReadFloat(m_float);
    case kBool:
        return reader.ReadBool(m_bool);
    case kString:
        return reader.ReadCString(m_string);
    // An unknown kind is accepted as a bare tag, just as Save writes it, which keeps the reader in
    // step for the next value.
    default:
        return true;
    }
}

} // namespace partsengine
