#pragma once

#include "data/exfile/EXTextSerializer.h"
#include "foundation/formatter/FormatString.h"

#include <string>
#include <string_view>

namespace partsengine {

// The line sink of the EX text writers of part models and widget models:
// each line is the prefix, the key, " = ", its value text and a line end.
class CEXLineWriter {
public:
    CEXLineWriter(std::string_view prefix, std::string& out) : m_prefix(prefix), m_out(out) {}

    void Line(const char* key, const std::string& value)
    {
        m_out.append(m_prefix);
        m_out.append(key);
        m_out.append(" = ");
        m_out.append(value);
        m_out.append("\r\n");
    }
    // A whole "key = value" line made elsewhere.
    void Append(std::string_view line)
    {
        m_out.append(m_prefix);
        m_out.append(line);
        m_out.append("\r\n");
    }
    void Int(const char* key, int value) { Line(key, FormatString("%d", value)); }
    void Float(const char* key, float value) { Line(key, FormatString("%f", double(value))); }
    // Quoted, with the backslashes, line feeds and quotes escaped.
    void Text(const char* key, std::string_view text) { Line(key, exfile::QuoteEXString(text)); }

private:
    std::string_view m_prefix;
    std::string& m_out;
};

} // namespace partsengine
