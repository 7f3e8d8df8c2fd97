#pragma once

#include <string>
#include <string_view>

namespace exfile {
class CDefineDataFactory;
}

namespace testsupport {

// A definition set as one line per definition, sorted by name, with every
// type, value, column format, flag and tool variable name, but no source
// lines: two sets hold the same data when their dumps are equal.
//   name: 5 | f:2.5 | "text" | none | [1, "a"] | (key int id, float v=f:1.5){1, f:2; 2, f:1.5}
//   @tree: {a: 1, b{c: f:2.5}}      a leading @ marks an open definition
//   name: <TOOL>5                   the tool constant the value came from
std::string DumpEXDefinitions(const exfile::CDefineDataFactory& definitions);

// The definitions of EX text analysed from memory, or "error:\n" and the
// analysis log when it fails. No debug information.
std::string DumpEXText(std::string_view text);

// The byte form of EX text, as a file's bytes; fails the current test when
// the text does not analyse or the writer refuses it.
std::string EXByteForm(std::string_view text);

} // namespace testsupport
