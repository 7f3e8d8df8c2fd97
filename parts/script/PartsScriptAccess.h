#pragma once

#include <string>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
class IVMArray;
} // namespace tarnvm

namespace partsengine {

class CGUIComponent;
class CGUIControllerStack;
class CGUIEngine;
class CGUIPartsView;
class CGUIScene;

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

void SetString(tarnvm::CHLLValue& result, const std::string& text);
// Writes through the reference when it resolves to a variable of its kind.
void WriteInt(const tarnvm::CHLLArg& reference, int value);
void WriteFloat(const tarnvm::CHLLArg& reference, float value);
// The argument's array when its elements are ints; null for any other.
tarnvm::IVMArray* IntArray(const tarnvm::CHLLArg& argument);

} // namespace script
} // namespace partsengine
