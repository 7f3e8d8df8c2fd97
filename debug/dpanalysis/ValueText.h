#pragma once

#include "debug/dpanalysis/TokenResult.h"

#include <string>

namespace dpanalysis {

// The texts of values as the script debugger shows them. Structs and
// arrays deeper than `limit` below the value show as "{...}".
std::string ValueText(const CTokenResult& result, int limit = 1, int depth = 0);
std::string TypeNameText(const SValueType& type);
// One line: where the variable lives, its type, its name and its value.
std::string Describe(const CTokenResult& result);

} // namespace dpanalysis
