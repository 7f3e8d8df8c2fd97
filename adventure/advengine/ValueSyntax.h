#pragma once

#include "data/advengine/CharMap.h"

#include <string>

class IDebugFile;

namespace fileimage {
class CFileImageBitAnalyser;
class CFileImageBitMaker;
} // namespace fileimage

namespace advengine {

class CTokenList;

// One argument of a call line: a literal or the name of a variable, which
// is looked up when the script asks for the value. Texts are index lists of
// the function's character map; the conversions read them back first.
// Without debug information (outside debug mode) the authoring tool's
// constants are not asked.
class CValueSyntax {
public:
    enum EKind : int {
        kEmpty = 0, // the argument was left out
        kInteger = 1,
        kReal = 2,
        kBoolean = 3,
        kString = 4,
        kVariable = 5,
    };
    // The largest kind an image may hold.
    static constexpr int kLastKind = kVariable;

    CValueSyntax() = default;
    virtual ~CValueSyntax() = default;

    // A string, or an optional "-" and a word, integer or real; false, with
    // the list wherever it stopped, for anything else.
    bool Parse(CTokenList& tokens, CCharMap& map);
    bool Read(fileimage::CFileImageBitAnalyser& reader);
    void Write(fileimage::CFileImageBitMaker& writer) const;

    // 1 int, 2 float, 3 bool, 4 string; a variable answers the type of what
    // its name finds, 0 when nothing.
    int GetType(const CCharMap& map, IDebugFile* debugFile) const;
    // False, with out untouched, when the value does not convert.
    bool GetInt(int& out, const CCharMap& map, IDebugFile* debugFile) const;
    bool GetFloat(float& out, const CCharMap& map, IDebugFile* debugFile) const;
    bool GetBool(bool& out, const CCharMap& map, IDebugFile* debugFile) const;
    bool GetString(std::string& out, const CCharMap& map, IDebugFile* debugFile) const;
    // "-" when negative, then the text (a string without its quotes).
    std::string GetDisplayText(const CCharMap& map) const;

    int GetKind() const { return m_kind; }
    bool IsNegative() const { return m_negative; }

private:
    // A literal integer or real as written, without its sign.
    struct SNumber {
        bool real = false;
        int integer = 0;
        float value = 0.0f;
    };
    bool ReadNumber(const std::string& text, SNumber& out) const;

    bool m_negative = false;
    CCharMap::IndexList m_text;
    int m_kind = kEmpty;
};

} // namespace advengine
