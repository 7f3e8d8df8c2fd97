#pragma once

#include "adventure/advengine/LineSyntax.h"

namespace advengine {

// A message literal ('...'): text the script shows as it stands.
class CMessageSyntax : public ILineSyntax {
public:
    int GetKind() const override { return kMessage; }
    bool Parse(CTokenList& tokens, CCharMap& map, std::string& error) override;
    std::string GetMessage(const CCharMap& map) const { return map.IndicesToText(m_message); }

protected:
    void WriteFields(fileimage::CFileImageBitMaker& writer) const override;
    bool ReadFields(fileimage::CFileImageBitAnalyser& reader) override;

private:
    CCharMap::IndexList m_message;
};

} // namespace advengine
