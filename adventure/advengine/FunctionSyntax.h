#pragma once

#include "adventure/advengine/LineSyntax.h"
#include "adventure/advengine/Token.h"
#include "data/advengine/CharMap.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fileimage {
class CFileImageBitAnalyser;
} // namespace fileimage

namespace advengine {

class CFunctionCallSyntax;

// One scenario function: found by name in scenario text ("void name(...)
// [attributes] { body }") and split into lines, or read ready-made from a
// compiled image. Every text of it is an index list of its own character
// map.
class CFunctionSyntax {
public:
    using AttributeMap = std::map<CCharMap::IndexList, CCharMap::IndexList>;

    CFunctionSyntax() = default;
    virtual ~CFunctionSyntax() = default;

    void Clear();
    // The named function of the file (an engine path); on success the file
    // becomes the function's source path. False also when the file cannot
    // be read.
    bool ParseFile(const std::string& file, std::string_view name);
    // Scenario files end with a line break: the last byte is not text.
    bool ParseText(std::string_view bytes, std::string_view name);
    // Once per loaded function. On failure no line stays, and the first
    // token of the line that failed and the error text are given.
    bool BuildLines(CToken& errorToken, std::string& errorText);
    // The names of the file's functions, up to the first thing that is not
    // a function; none when the file cannot be read.
    static std::vector<std::string> ListFunctionNames(const std::string& file);
    static std::vector<std::string> ListFunctionNamesInText(std::string_view bytes);

    // A compiled image: the 16-byte header, then the compressed bit stream.
    // A damaged image fails, leaving the function empty.
    bool ReadImage(const std::uint8_t* bytes, std::size_t size);

    // The empty string when absent; bytes the function's texts never use
    // are left out of the key.
    std::string GetAttribute(std::string_view key) const;

    // Per line by 0-based index; outside the lines, or for a line of
    // another kind, "", 0 or false (line and column 1).
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const ILineSyntax* GetLine(int index) const;
    std::string GetLineText(int index) const;
    int GetLineKind(int index) const;
    int GetLineNumber(int index) const;
    int GetLineColumn(int index) const;
    std::string GetMessageText(int index) const;
    std::string GetCallName(int index) const;
    const CFunctionCallSyntax* GetCallLine(int index) const;
    std::string GetIfFunctionName(int index) const;
    std::string GetIfArgument(int index) const;
    int GetIfCompareValue(int index) const;
    bool IsLowerCaseIf(int index) const;
    // Before the lines are built: whether the word "if" is in the body.
    bool ContainsLowerCaseIf() const;

    const std::string& GetPath() const { return m_path; }
    const CCharMap& GetCharMap() const { return m_map; }
    const AttributeMap& GetAttributes() const { return m_attributes; }
    const std::vector<CLineSyntax>& GetLines() const { return m_lines; }

private:
    // The line of that kind at the index, or null.
    template <class TLine>
    const TLine* GetLineOf(int index, int kind) const;
    bool ReadBody(fileimage::CFileImageBitAnalyser& reader);

    std::string m_path;
    std::vector<CToken> m_body;
    bool m_linesBuilt = false;
    AttributeMap m_attributes;
    std::vector<CLineSyntax> m_lines;
    CCharMap m_map;
};

} // namespace advengine
