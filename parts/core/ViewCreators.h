#pragma once

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CGUIView;
class CLLPartsFactory;

// Makes the widget view of a kind (0 to 15) for a part, with one reference.
using ViewCreator = CGUIView* (*)(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

// The widget kinds register their creators here when their library starts;
// a kind without one is not built, and asking a part for it leaves the
// part as it is.
void RegisterViewCreator(int kind, ViewCreator creator);
// Null for a kind outside 0 to 15 or without a creator.
ViewCreator FindViewCreator(int kind);

} // namespace partsengine
