/*
 * Holds one value of a scenario line, either a literal or the name of a variable, and converts it
 * to the type a caller asks for. Parse and Read store only the kind, a minus flag and the text as
 * map indices; numbers are converted and names looked up on each call. Names are sought first
 * among the constants of the debug file, if there is one, and then among the machine's globals.
 * The getters write their result only on success.
 */
#include "adventure/advengine/ValueSyntax.h"

#include "adventure/advengine/NumberText.h"
#include "adventure/advengine/TokenList.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/TarnVMLibrary.h"

namespace advengine {

namespace {

float Signed(float value, bool negative)
{
    return negative ? -value : value;
}

// Globals are only read by a name that one has: the machine reports the
// lookups of an unknown name as a script error, and a scenario's variable
// may well be a constant of the debug information instead.
bool IsGlobal(const char* name)
{
    return tarnvm::FindGlobalIndex(name) >= 0;
}

} // namespace

bool CValueSyntax::Parse(CTokenList& tokens, CCharMap& map)
{
    // A minus may stand before a word or number but not before a string. A failed parse has
    // already consumed tokens, so going back is up to the caller.
    const CToken* token = &tokens.Next();
    if (token->Is(CToken::kString)) {
        m_kind = kString;
        m_text = map.InternIndices(token->text);
        return true;
    }
    if (token->Is(CToken::kMinus)) {
        m_negative = true;
        token = &tokens.Next();
    }
    if (token->Is(CToken::kWord))
        m_kind = token->text == "true" || token->text == "false" ? kBoolean : kVariable;
    else if (token->Is(CToken::kInteger))
        m_kind = kInteger;
    else if (token->Is(CToken::kReal))
        m_kind = kReal;
    else
        return false;
    m_text = map.InternIndices(token->text);
    return true;
}

bool CValueSyntax::Read(fileimage::CFileImageBitAnalyser& reader)
{
    std::uint8_t kind = 0;
    // The order of sign, text and kind must match Write.
    if (!reader.ReadBool(m_negative) || !CCharMap::ReadIndices(reader, m_text) || !reader.ReadBits(kind, 5))
        return false;
    m_kind = kind;
    // The writer never makes the other kinds.
    return m_kind <= kLastKind;
}

void CValueSyntax::Write(fileimage::CFileImageBitMaker& writer) const
{
    writer.WriteBool(m_negative);
    CCharMap::WriteIndices(writer, m_text);
    writer.WriteBits(m_kind, 5);
}

int CValueSyntax::GetType(const CCharMap& map, IDebugFile* debugFile) const
{
    // A literal's kind is its type. Only a variable needs a lookup, and a name found nowhere gives
    // kEmpty.
    if (m_kind != kVariable)
        return m_kind;
    const std::string name = map.IndicesToText(m_text);
    if (debugFile) {
        if (debugFile->HasIntConstant(name.c_str()))
            return kInteger;
        if (debugFile->HasFloatConstant(name.c_str()))
            return kReal;
        if (debugFile->HasStringConstant(name.c_str()))
            return kString;
        if (debugFile->HasBoolConstant(name.c_str()))
            return kBoolean;
    }
    // Asking IsGlobal first keeps an unknown name away from GetGlobalType; -1 takes its place.
    switch (IsGlobal(name.c_str()) ? tarnvm::GetGlobalType(name.c_str()) : -1) {
    case tarnvm::typecode::Int: return kInteger;
    case tarnvm::typecode::Float: return kReal;
    case tarnvm::typecode::String: return kString;
    case tarnvm::typecode::Bool: return kBoolean;
    default: return kEmpty;
    }
}

bool CValueSyntax::ReadNumber(const std::string& text, SNumber& out) const
{
    // Sets the flag that tells callers which field holds the number: value for a real, integer
    // otherwise.
    out.real = m_kind == kReal;
    return out.real ? ReadFloatText(text, out.value) : ReadIntText(text, out.integer);
}

bool CValueSyntax::GetInt(int& out, const CCharMap& map, IDebugFile* debugFile) const
{
    const std::string text = map.IndicesToText(m_text);
    const char* name = text.c_str();
    SNumber number;
    bool truth = false;
    switch (m_kind) {
    case kInteger:
    case kReal:
        if (!ReadNumber(text, number))
            return false;
        break;
    // Parse gives this kind only to "true" and "false", so comparing with one of them is enough.
    case kBoolean: number.integer = text == "true" ? 1 : 0; break;
    case kVariable:
        // The order decides when a name exists more than once: a debug constant hides a global,
        // and within each group int comes before float and float before bool.
        if (debugFile && debugFile->HasIntConstant(name))
            number.integer = debugFile->GetIntConstant(name);
        else if (debugFile && debugFile->HasFloatConstant(name))
            number = {true, 0, debugFile->GetFloatConstant(name)};
        else if (debugFile && debugFile->HasBoolConstant(name))
            number.integer = debugFile->GetBoolConstant(name) ? 1 : 0;
        else if (IsGlobal(name) && tarnvm::GetVMGlobalInt(name, &number.integer)) {
        } else if (IsGlobal(name) && tarnvm::GetVMGlobalFloat(name, &number.value))
            number.real = true;
        else if (IsGlobal(name) && tarnvm::GetVMGlobalBool(name, &truth))
            number.integer = truth ? 1 : 0;
        else
            return false;
        break;
    default: return false;
    }
    // The sign is applied last, so it works for variables as well as literals. Reals are then cut
    // toward zero: "-2.7" gives -2, and a variable holding 5 behind a minus gives -5.
    out = number.real ? TruncateToInt(Signed(number.value, m_negative)) : ApplySign(number.integer, m_negative);
    return true;
}

bool CValueSyntax::GetFloat(float& out, const CCharMap& map, IDebugFile* debugFile) const
{
    const std::string text = map.IndicesToText(m_text);
    const char* name = text.c_str();
    SNumber number;
    // Unlike GetInt, this accepts no booleans, whether literals, constants or globals.
    switch (m_kind) {
    case kInteger:
    case kReal:
        if (!ReadNumber(text, number))
            return false;
        break;
    case kVariable:
        if (debugFile && debugFile->HasIntConstant(name))
            number.integer = debugFile->GetIntConstant(name);
        else if (debugFile && debugFile->HasFloatConstant(name))
            number = {true, 0, debugFile->GetFloatConstant(name)};
        else if (IsGlobal(name) && tarnvm::GetVMGlobalFloat(name, &number.value))
            number.real = true;
        else if (!IsGlobal(name) || !tarnvm::GetVMGlobalInt(name, &number.integer))
            return false;
        break;
    default: return false;
    }
    // An int beyond 24 bits may be rounded here, as 16777217 becomes 16777216.
    out = Signed(number.real ? number.value : static_cast<float>(number.integer), m_negative);
    return true;
}

bool CValueSyntax::GetBool(bool& out, const CCharMap& map, IDebugFile* debugFile) const
{
    const std::string text = map.IndicesToText(m_text);
    const char* name = text.c_str();
    SNumber number;
    bool truth = false;
    switch (m_kind) {
    case kInteger:
    case kReal:
        if (!ReadNumber(text, number))
            return false;
        // The minus flag is ignored throughout this method, because a sign does not change whether
        // a number is zero.
        truth = number.real ? number.value != 0.0f : number.integer != 0;
        break;
    case kBoolean: truth = text == "true"; break;
    case kVariable:
        if (debugFile && debugFile->HasIntConstant(name))
            truth = debugFile->GetIntConstant(name) != 0;
        else if (debugFile && debugFile->HasFloatConstant(name))
            truth = debugFile->GetFloatConstant(name) != 0.0f;
        else if (debugFile && debugFile->HasBoolConstant(name))
            truth = debugFile->GetBoolConstant(name);
        else if (IsGlobal(name) && tarnvm::GetVMGlobalBool(name, &truth)) {
        } else if (IsGlobal(name) && tarnvm::GetVMGlobalInt(name, &number.integer))
            truth = number.integer != 0;
        else if (IsGlobal(name) && tarnvm::GetVMGlobalFloat(name, &number.value))
            truth = number.value != 0.0f;
        else
            return false;
        break;
    default: return false;
    }
    out = truth;
    return true;
}

bool CValueSyntax::GetString(std::string& out, const CCharMap& map, IDebugFile* debugFile) const
{
    std::string text = map.IndicesToText(m_text);
    if (m_kind == kString) {
        out = std::move(text);
        return true;
    }
    // Numbers and booleans are not turned into text; only string literals and variables have a
    // string value.
    if (m_kind != kVariable)
        return false;
    if (debugFile && debugFile->HasStringConstant(text.c_str())) {
        const char* constant = debugFile->GetStringConstant(text.c_str());
        // A null constant becomes an empty string, since assigning a null pointer to std::string
        // is undefined.
        out = constant ? constant : "";
        return true;
    }
    common::CStringWrapper global;
    // IsGlobal must stay in front of the lookup, so that a name without a global simply returns
    // false.
    if (!IsGlobal(text.c_str()) || !tarnvm::GetVMGlobalString(text.c_str(), &global))
        return false;
    out = global.Str();
    return true;
}

std::string CValueSyntax::GetDisplayText(const CCharMap& map) const
{
    // This shows the stored text and not the value: a variable appears by its name, and a string
    // without its quotes.
    return (m_negative ? "-" : "") + map.IndicesToText(m_text);
}

} // namespace advengine
