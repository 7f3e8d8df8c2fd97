#pragma once

#include "adventure/advengine/LineSyntax.h"
#include "adventure/advengine/ValueSyntax.h"

#include <vector>

namespace advengine {

// A call of a script function: "name(arguments);" or "name;". Arguments
// left out between commas are empty values, which take the called
// function's declared defaults.
class CFunctionCallSyntax : public ILineSyntax {
public:
    int GetKind() const override { return kCall; }
    bool Parse(CTokenList& tokens, CCharMap& map, std::string& error) override;

    std::string GetFunctionName(const CCharMap& map) const { return map.IndicesToText(m_function); }
    const std::vector<CValueSyntax>& GetArguments() const { return m_arguments; }

protected:
    void WriteFields(fileimage::CFileImageBitMaker& writer) const override;
    bool ReadFields(fileimage::CFileImageBitAnalyser& reader) override;

private:
    // After the "(": up to and with the ")", or to the end of the tokens.
    bool ParseArguments(CTokenList& tokens, CCharMap& map, std::string& error);

    CCharMap::IndexList m_function;
    std::vector<CValueSyntax> m_arguments;
};

} // namespace advengine
