#pragma once

#include "adventure/advengine/LineSyntax.h"

namespace advengine {

// A condition: "if (name("argument") == number)", the argument optional.
// The script calls the function and compares its result.
class CIFSyntax : public ILineSyntax {
public:
    int GetKind() const override { return kIf; }
    bool Parse(CTokenList& tokens, CCharMap& map, std::string& error) override;

    std::string GetFunctionName(const CCharMap& map) const { return map.IndicesToText(m_function); }
    std::string GetArgument(const CCharMap& map) const { return map.IndicesToText(m_argument); }
    int GetCompareValue() const { return m_compareValue; }
    // Written "if" rather than "IF".
    bool IsLowerCase() const { return m_lowerCase; }

protected:
    void WriteFields(fileimage::CFileImageBitMaker& writer) const override;
    bool ReadFields(fileimage::CFileImageBitAnalyser& reader) override;

private:
    CCharMap::IndexList m_function;
    CCharMap::IndexList m_argument;
    int m_compareValue = 0;
    bool m_lowerCase = false;
};

} // namespace advengine
