#pragma once

#include "adventure/advengine/LineSyntax.h"

namespace advengine {

// A brace on its own: "{" opens a block, "}" closes it.
class CBlockSyntax : public ILineSyntax {
public:
    int GetKind() const override { return m_open ? kOpenBlock : kCloseBlock; }
    bool Parse(CTokenList& tokens, CCharMap& map, std::string& error) override;

protected:
    void WriteFields(fileimage::CFileImageBitMaker& writer) const override;
    // The open bit alone decides the kind, whatever kind the record had.
    bool ReadFields(fileimage::CFileImageBitAnalyser& reader) override;

private:
    bool m_open = false;
};

} // namespace advengine
