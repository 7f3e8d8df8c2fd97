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
class CGUIEngine;

// The version that parts-state images are written with.
inline constexpr int kPartsStateVersion = 40;

// Images below version 12 cannot be read: the script is told, and false.
bool CheckPartsVersion(int version);

// The parts-state image: the version, the main scene (its layers with every
// part, or only the savable ones for the filtered image, its two message
// lists and its activities) and, for the whole image only, the engine's
// script numbers. Empty when the scene cannot be saved (no base layer after
// the run-end reset, or a part that fails).
std::vector<std::uint8_t> MakePartsStateImage(CGUIEngine& engine, bool filtered);
// The image compressed into the script array; false, array untouched, when
// it cannot be made.
bool SavePartsState(CGUIEngine& engine, tarnvm::IVMArray* array);
bool SavePartsStateFiltered(CGUIEngine& engine, tarnvm::IVMArray* array);
// A whole image into the main scene and the script numbers: both are
// replaced only when every record read (the scene is read into fresh
// layers meanwhile, which the engine's plug-in manager addresses). A
// filtered image lacks the numbers and is refused.
bool LoadPartsState(CGUIEngine& engine, tarnvm::IVMArray* array);
// A filtered image into the system scene, replaced only when read whole.
bool LoadPartsStateFiltered(CGUIEngine& engine, tarnvm::IVMArray* array);
// The whole image, uncompressed, for the debugger; false when it cannot be
// made (the maker then holds what was written).
bool DumpPartsStateForDebugger(CGUIEngine& engine, fileimage::CFileImageMaker& maker);

// The single-part image: the version, the part's model record, its view
// kind and the view's record; the part is made when missing. Compressed
// into the script array (see CompressPartsImage).
bool SaveScenePart(CGUIComponentList& list, int number, tarnvm::IVMArray* array);
std::vector<std::uint8_t> MakeScenePartImage(CGUIComponent& part);
// Reads such an image into the part of that number (made when missing),
// which keeps its own parent and children: the record's links name another
// part's place in a tree. The image is read into a fresh part first, so a
// damaged one leaves the part as it was. False for a part number below 1 (told to the script), a
// bad envelope, an old version or a damaged record.
bool LoadScenePart(CGUIComponentList& list, tarnvm::IVMArray* array, int number);

// The version, then for states 1 to 3 the distinct pictures the part shows
// (for a widget only those of state 1, a count of 0 for the others): the
// count, and for each a byte 1 with width, height and the pixel rows, top
// first, without row padding (a byte 0 for a sprite without picture).
// False, after the version, when the list has no part of that number.
bool DumpPartForDebugger(const CGUIComponentList& list, int number, fileimage::CFileImageMaker& maker);

} // namespace partsengine
