#pragma once

namespace fileimage {
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponentList;

// The version that parts-state images are written with.
inline constexpr int kPartsStateVersion = 40;

// Images below version 12 cannot be read: the script is told, and false.
bool CheckPartsVersion(int version);

// The version, then for states 1 to 3 the distinct pictures the part shows
// (for a widget only those of state 1, a count of 0 for the others): the
// count, and for each a byte 1 with width, height and the pixel rows, top
// first, without row padding (a byte 0 for a sprite without picture).
// False, after the version, when the list has no part of that number.
bool DumpPartForDebugger(const CGUIComponentList& list, int number, fileimage::CFileImageMaker& maker);

} // namespace partsengine
