#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLArgs;
class CHLLValue;
class IVMArray;
} // namespace tarnvm

namespace textsurface {
class CTextSurfaceProperty;
}

namespace common {
class CRect;
}

namespace partsengine {

class CGUIComponent;
class CGUIControllerStack;
class CGUIEngine;
class CGUIPartsView;
class CGUIScene;
class CSprite;

// What the library's functions share: the engine read from its global at
// each call (a reload replaces it), parts found or created by number, and
// the writers of results through references.
namespace script {

// The library is registered only while an engine exists.
CGUIEngine& Engine();
CGUIScene& MainScene();
CGUIControllerStack& MainStack();
// The main scene's part, created when missing; null below 1.
CGUIComponent* Part(const tarnvm::CHLLArg& number);
// The part made a plain part; null below 1.
CGUIPartsView* PlainPart(const tarnvm::CHLLArg& number);

// A script state index: plain parts have four, 0 to 3.
inline bool IsState(int state)
{
    return state >= 0 && state <= 3;
}

// The plain part of argument 0 when the argument at `stateArgument` is a
// state; null, with nothing created, for any other number.
CGUIPartsView* StateView(const tarnvm::CHLLArgs& a, std::size_t stateArgument);
// That state's sprite made the kind; null where StateView is.
CSprite* StateSprite(const tarnvm::CHLLArgs& a, std::size_t stateArgument, int kind);
template <class Sprite, int kind>
Sprite* StateSpriteOf(const tarnvm::CHLLArgs& a, std::size_t stateArgument)
{
    return static_cast<Sprite*>(StateSprite(a, stateArgument, kind));
}

void SetString(tarnvm::CHLLValue& result, const std::string& text);
// Writes through the reference when it resolves to a variable of its kind.
void WriteInt(const tarnvm::CHLLArg& reference, int value);
void WriteFloat(const tarnvm::CHLLArg& reference, float value);
void WriteBool(const tarnvm::CHLLArg& reference, bool value);
// An area (x, y, width, height) through the four references from argument `first` on.
void WriteArea(const tarnvm::CHLLArgs& a, std::size_t first, const common::CRect& rect);
// The argument's array when its elements are of the type; null for any
// other.
tarnvm::IVMArray* TypedArray(const tarnvm::CHLLArg& argument, int elementType);
tarnvm::IVMArray* IntArray(const tarnvm::CHLLArg& argument);
// The values into the argument's int array, resized to their number; an
// array of another kind, or no value at all, leaves it as it was.
void WriteInts(const tarnvm::CHLLArg& argument, const std::vector<int>& values);
// Assigns the text to the string variable the reference names; false, with
// nothing written, when it names none.
bool WriteString(const tarnvm::CHLLArg& reference, const std::string& text);

// A font as scripts pass it in ten values from argument `first` on: type,
// size, red, green, blue, weight, edge red, green, blue, edge weight.
// Colours are clamped.
textsurface::CTextSurfaceProperty ReadFont(const tarnvm::CHLLArgs& a, std::size_t first);
// Whether all ten references of a font from argument `first` on name a
// slot of their kind (the weights floats, the others ints).
bool FontReferencesResolve(const tarnvm::CHLLArgs& a, std::size_t first);
// The same ten values through references; nothing is written unless all
// ten resolve, so a script never reads half of one font and half of
// another.
void WriteFont(const tarnvm::CHLLArgs& a, std::size_t first, const textsurface::CTextSurfaceProperty& font);

} // namespace script
} // namespace partsengine
