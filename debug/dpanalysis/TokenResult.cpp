/*
 * Holds the values that expression tokens pass to each other: it makes them, sorts their type
 * codes into families, converts them and hands out their children. Int and bool families share
 * intValue, and the conversions go by type code alone, so callers test valid themselves. A struct
 * or array stays pending while it holds a machine pointer; the first request for the whole list
 * reads it and clears the pointer, while a request for one child can go to the machine directly
 * and leave the rest unread.
 */
#include "debug/dpanalysis/TokenResult.h"

#include "debug/dpanalysis/DebugVM.h"

#include <cstdio>
#include <cstdlib>

namespace dpanalysis {

namespace {

// A valid value computed by an operator, of the family's value code.
CTokenResult Computed(std::int32_t code)
{
    // Page, slot and name keep their defaults, so a computed value names no variable.
    CTokenResult result;
    result.type.code = code;
    result.valid = true;
    return result;
}

} // namespace

CTokenResult CTokenResult::MakeInt(std::int32_t value)
{
    CTokenResult result = Computed(2);
    result.intValue = value;
    return result;
}

CTokenResult CTokenResult::MakeFloat(float value)
{
    CTokenResult result = Computed(3);
    result.floatValue = value;
    return result;
}

CTokenResult CTokenResult::MakeBool(bool value)
{
    CTokenResult result = Computed(48);
    result.intValue = value ? 1 : 0;
    return result;
}

CTokenResult CTokenResult::MakeString(std::string value)
{
    CTokenResult result = Computed(4);
    result.stringValue = std::move(value);
    return result;
}

bool CTokenResult::IsIntLikeCode(std::int32_t code)
{
    return code == 2 || code == 10 || code == 18 || code == 91 || code == 92 || code == 93;
}

bool CTokenResult::IsBoolCode(std::int32_t code)
{
    return code == 48 || code == 47 || code == 51;
}

bool CTokenResult::IsFloatCode(std::int32_t code)
{
    return code == 3 || code == 11 || code == 19;
}

bool CTokenResult::IsStringCode(std::int32_t code)
{
    return code == 4 || code == 12 || code == 20;
}

// Neither this family nor the one of IsReferenceCode contains the other: 82 is only here, 20 only
// there.
bool CTokenResult::IsSlotReferenceCode(std::int32_t code)
{
    return code == 18 || code == 19 || code == 51 || code == 82 || code == 93;
}

bool CTokenResult::IsReferenceCode(std::int32_t code)
{
    return (code >= 18 && code <= 21) || code == 51 || code == 67 || code == 80 || code == 89 || code == 93;
}

// Fractions are cut toward zero, so -1.9 gives -1. Types outside the families give 0, the same as
// a real zero.
std::int32_t CTokenResult::GetInt() const
{
    if (IsIntLikeOrBool())
        return intValue;
    if (IsFloat()) {
        // NaN and values outside the int range have no C++ conversion; they
        // give what the x86 conversion gives.
        if (floatValue >= -2147483648.0f && floatValue < 2147483648.0f)
            return static_cast<std::int32_t>(floatValue);
        return INT32_MIN;
    }
    if (IsString()) {
        // As "%d" scans: leading blanks, a sign, digits; the long value is
        // cut to 32 bits.
        const char* start = stringValue.c_str();
        char* end = nullptr;
        const long value = std::strtol(start, &end, 10);
        // Text without leading digits gives 0; 12ab gives 12.
        return end == start ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return 0;
}

float CTokenResult::GetFloat() const
{
    if (IsIntLikeOrBool())
        return static_cast<float>(intValue);
    if (IsFloat())
        return floatValue;
    if (IsString()) {
        const char* start = stringValue.c_str();
        char* end = nullptr;
        const float value = std::strtof(start, &end);
        return end == start ? 0.0f : value;
    }
    return 0.0f;
}

std::string CTokenResult::ToText() const
{
    if (IsBool())
        return intValue ? "true" : "false";
    if (IsIntLike())
        return std::to_string(intValue);
    if (IsFloat()) {
        char text[64];
        // Six decimals are printed, so 0.5 shows as 0.500000.
        const int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(floatValue));
        if (length < static_cast<int>(sizeof text))
            return text;
        std::string wide(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(wide.data(), wide.size(), "%f", static_cast<double>(floatValue));
        wide.pop_back();
        return wide;
    }
    if (IsString())
        return stringValue;
    // A valid struct or array has no text of its own; its children must be shown instead.
    return {};
}

// Drops children read earlier. The machine pointer doubles as the pending flag, and the depth is
// kept only to be handed back with the read.
void CTokenResult::SetPendingChildren(CDebugVM* context, std::int32_t depth)
{
    m_children.clear();
    m_context = context;
    m_depth = depth;
}

void CTokenResult::ReadPendingChildren() const
{
    if (!m_context)
        return;
    CDebugVM* context = m_context;
    // Cleared before the call, so that a request for children during the read does not start it
    // again, and the read is not repeated later.
    m_context = nullptr;
    context->ReadChildren(*this, m_depth, m_children);
}

// The reference points into this result and lasts no longer than it.
const std::vector<CTokenResult>& CTokenResult::Children() const
{
    ReadPendingChildren();
    return m_children;
}

bool CTokenResult::ChildAt(int index, CTokenResult& out) const
{
    // An element alone, so that a condition on one element of a large
    // array does not read the array.
    if (m_context && (type.code == 79 || type.code == 80))
        return m_context->ReadElement(*this, index, m_depth, out);
    ReadPendingChildren();
    // The sign is tested first, since -1 as a size would be a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= m_children.size())
        return false;
    out = m_children[static_cast<std::size_t>(index)];
    return true;
}

bool CTokenResult::ChildNamed(const std::string& childName, CTokenResult& out) const
{
    // Codes 79 and 80 are arrays, whose children go by index, so they use the full list below.
    // Other pending values ask the machine for the one member and stay pending, so each such call
    // reads again.
    if (m_context && type.code != 79 && type.code != 80)
        return m_context->ReadNamedChild(*this, childName, m_depth, out);
    ReadPendingChildren();
    for (const CTokenResult& child : m_children) {
        if (child.name == childName) {
            out = child;
            return true;
        }
    }
    return false;
}

} // namespace dpanalysis
