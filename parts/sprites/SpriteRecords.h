#pragma once

#include "foundation/common/EXReader.h"
#include "foundation/common/ValueRecords.h"

#include <string>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

// What the sprite kinds share of their save records and EX text.
namespace partsengine {

// Truncated towards 0, saturating; 0 for not-a-number.
int TruncateToInt(float value);

// EX text has no form for an infinite or undefined float: such a value
// reads as 0.
float FiniteOrZero(float value);

// x, y, width, height as int32 each.
void WriteRect(fileimage::CFileImageMaker& maker, const common::CRect& rect);
bool ReadRect(fileimage::CFileImageAnalyser& reader, common::CRect& rect);

// The CG-name line, the name quoted and escaped for EX text.
std::string CGNameLine(const std::string& name);
// The surface-area line: "key = [x, y, width, height]".
std::string AreaLine(const common::CRect& area);
// The surface-area array (missing elements 0); present tells whether the
// array was there.
common::CRect ReadAreaArray(const common::CEXTreeReader& tree, bool* present);

} // namespace partsengine
