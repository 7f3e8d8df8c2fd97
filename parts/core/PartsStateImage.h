#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageMaker;
} // namespace fileimage

namespace tarnvm {
class IVMArray;
}

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;

// The version that parts-state images are written with.
inline constexpr int kPartsStateVersion = 40;

// Images below version 12 cannot be read: the script is told, and false.
bool CheckPartsVersion(int version);

// The single-part image: the version, the part's model record, its view
// kind and the view's record; the part is made when missing. Compressed
// into the script array (see CompressPartsImage).
bool SaveScenePart(CGUIComponentList& list, int number, tarnvm::IVMArray* array);
std::vector<std::uint8_t> MakeScenePartImage(CGUIComponent& part);
// Reads such an image into the part of that number (made when missing).
// The image is read into a fresh part first, so a damaged one leaves the
// part as it was. False for a part number below 1 (told to the script), a
// bad envelope, an old version or a damaged record.
bool LoadScenePart(CGUIComponentList& list, tarnvm::IVMArray* array, int number);

// The version, then for states 1 to 3 the distinct pictures the part shows
// (for a widget only those of state 1, a count of 0 for the others): the
// count, and for each a byte 1 with width, height and the pixel rows, top
// first, without row padding (a byte 0 for a sprite without picture).
// False, after the version, when the list has no part of that number.
bool DumpPartForDebugger(const CGUIComponentList& list, int number, fileimage::CFileImageMaker& maker);

} // namespace partsengine
