#pragma once

#include "data/advengine/CharMap.h"

#include <memory>
#include <string>

namespace fileimage {
class CFileImageBitAnalyser;
class CFileImageBitMaker;
} // namespace fileimage

namespace advengine {

class CTokenList;

// One line of a scenario function. Every line keeps its display text (what
// the script shows for it) and the position of its first token; lines read
// from an image have none (0, 0).
class ILineSyntax {
public:
    enum EKind : int {
        kNoLine = 0,
        kCall = 1,
        kMessage = 2,
        kIf = 3,
        kOpenBlock = 4,
        kCloseBlock = 5,
    };

    virtual ~ILineSyntax() = default;

    virtual int GetKind() const = 0;
    void GetText(std::string& out, const CCharMap& map) const { out = map.IndicesToText(m_text); }
    int GetLine() const { return m_line; }
    int GetColumn() const { return m_column; }

    // The line's record of an image, without its kind: the display text,
    // then the fields of the line's own kind.
    bool Write(fileimage::CFileImageBitMaker& writer) const;
    bool Read(fileimage::CFileImageBitAnalyser& reader);

    // Reads one line of this kind from the tokens. False without an error
    // text: not a line of this kind; with one: a line of this kind written
    // wrongly.
    virtual bool Parse(CTokenList& tokens, CCharMap& map, std::string& error) = 0;

protected:
    virtual void WriteFields(fileimage::CFileImageBitMaker& writer) const = 0;
    virtual bool ReadFields(fileimage::CFileImageBitAnalyser& reader) = 0;
    void SetText(CCharMap& map, const std::string& text) { m_text = map.InternIndices(text); }

private:
    friend class CLineSyntax;

    CCharMap::IndexList m_text;
    int m_line = 0;
    int m_column = 0;
};

// The owner of one line, which it makes by parsing or reading.
class CLineSyntax {
public:
    CLineSyntax() = default;
    CLineSyntax(CLineSyntax&&) = default;
    CLineSyntax& operator=(CLineSyntax&&) = default;
    virtual ~CLineSyntax() = default;

    // Tries a message, a brace, an if and a call in that order; the first
    // that reads makes the line. False with the error text otherwise.
    bool Parse(CTokenList& tokens, CCharMap& map, std::string& error);
    // The kind (5 bits), then the line's record.
    bool Read(fileimage::CFileImageBitAnalyser& reader);
    // The kind, then the record: what Read reads.
    bool Write(fileimage::CFileImageBitMaker& writer) const;

    // Null until a Parse or Read succeeded.
    const ILineSyntax* Get() const { return m_line.get(); }

private:
    std::unique_ptr<ILineSyntax> m_line;
};

} // namespace advengine
