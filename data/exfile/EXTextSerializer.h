#pragma once

#include <string>
#include <string_view>

namespace exfile {

class CDefineDataFactory;
class CEXErrorLog;

// A definition set as EX text, in code page 932 with "\r\n" line ends:
// single values first, then arrays, tables and trees, each group in index
// order, each definition followed by an empty line. Definitions of type 0
// are left out; table defaults are not written.
std::string SerializeEXText(const CDefineDataFactory& definitions);

// SerializeEXText, checked by reading the text back: false, with the
// reader's complaints in the log, for a set the text form cannot express
// (for example a table row short of cells, a string cell in a number
// column, a line break inside a string, an empty array).
bool SerializeReadableEXText(const CDefineDataFactory& definitions, std::string& text, CEXErrorLog& log);

// Writes SerializeReadableEXText as the whole file; false, without touching
// the file, when the set cannot be written readably or the write fails.
bool SaveEXTextFile(const CDefineDataFactory& definitions, std::string_view path);

// A name as the text form reads it back: unchanged when it is a plain word,
// else as a quoted string.
std::string QuoteEXName(std::string_view name);
// A string in double quotes, with line feed, quote and backslash escaped.
std::string QuoteEXString(std::string_view text);
// A float in the "%f" form, with more decimals when six do not give the
// same float back.
std::string FormatEXFloat(float value);

} // namespace exfile
