#pragma once

#include <string>

namespace partsengine {

class CGUIPartsView;
class CLLPartsFactory;

// Where a widget's state picture comes from, in the order tried: a Flat the
// Flat engine knows, else a CG that exists, else the plain drawn look.
enum class EPictureSource { kFlat, kCG, kPlain };

// Chosen again at every rebuild, so a picture that appears later is used
// from the next change on. Empty names are never looked up.
EPictureSource ChoosePictureSource(const CLLPartsFactory* factory, const std::string& flatName,
                                   const std::string& cgName);

// The size the chosen source gives: the Flat's part size, the CG's size, or
// the fallback (the widget's own size) for the plain look and for a Flat or
// CG whose size cannot be read.
void GetPictureSourceSize(const CLLPartsFactory* factory, const std::string& flatName, const std::string& cgName,
                          int fallbackWidth, int fallbackHeight, int& width, int& height);

// The state's sprite made a Flat sprite and the Flat loaded at once; false
// while the Flat kind is not built or the load fails.
bool ShowFlatPicture(CGUIPartsView& view, int state, const std::string& name);

} // namespace partsengine
