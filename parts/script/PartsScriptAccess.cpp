/*
 * Turns the arguments of a script call into engine objects and carries results back through the
 * script's references. Lookups go from the engine global to its main scene and on to that scene's
 * stack, and nothing found is kept here between calls. A state's sprite is reached in steps: the
 * state number is checked, the plain part fetched, then the sprite made the wanted kind, and a
 * null on the way ends the chain. The writers skip a reference that does not resolve, so a handler
 * need not test it first.
 */
#include "parts/script/PartsScriptAccess.h"

#include "foundation/common/StringWrapper.h"
#include "foundation/common/ValueRecords.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/sprites/Sprite.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"


namespace partsengine::script {

CGUIEngine& Engine()
{
    return *GetGUIEngine();
}

CGUIScene& MainScene()
{
    return Engine().GetMainScene();
}

CGUIControllerStack& MainStack()
{
    return MainScene().GetStack();
}

CGUIComponent* Part(const tarnvm::CHLLArg& number)
{
    return MainScene().GetComponent(number.GetInt());
}

CGUIPartsView* PlainPart(const tarnvm::CHLLArg& number)
{
    return MainStack().GetPartsView(number.GetInt());
}

CGUIPartsView* StateView(const tarnvm::CHLLArgs& a, std::size_t stateArgument)
{
    // The state is tested before PlainPart runs, because that call may create or convert a part; a
    // state of 4 must leave the scene untouched.
    return IsState(a[stateArgument].GetInt()) ? PlainPart(a[0]) : nullptr;
}

CSprite* StateSprite(const tarnvm::CHLLArgs& a, std::size_t stateArgument, int kind)
{
    CGUIPartsView* view = StateView(a, stateArgument);
    // StateSpriteOf casts the result with an unchecked static_cast, so the comparison of kinds
    // below is what keeps that cast valid.
    CSprite* sprite = view ? view->EnsureSprite(kind, a[stateArgument].GetInt()) : nullptr;
    // A kind no library builds gives a sprite of another kind.
    return sprite && sprite->GetType() == kind ? sprite : nullptr;
}

void SetString(tarnvm::CHLLValue& result, const std::string& text)
{
    result = tarnvm::CHLLValue(text);
}

void WriteInt(const tarnvm::CHLLArg& reference, int value)
{
    if (std::int32_t* slot = reference.GetRefInt())
        *slot = value;
}

void WriteFloat(const tarnvm::CHLLArg& reference, float value)
{
    if (float* slot = reference.GetRefFloat())
        *slot = value;
}

void WriteBool(const tarnvm::CHLLArg& reference, bool value)
{
    if (std::int32_t* slot = reference.GetRefBool())
        *slot = value ? 1 : 0;
}

void WriteArea(const tarnvm::CHLLArgs& a, std::size_t first, const common::CRect& rect)
{
    // Each reference stands alone: if one does not resolve, the others are still written, unlike
    // the all-or-nothing rule of WriteFont.
    WriteInt(a[first], rect.pos.x);
    WriteInt(a[first + 1], rect.pos.y);
    WriteInt(a[first + 2], rect.size.cx);
    WriteInt(a[first + 3], rect.size.cy);
}

tarnvm::IVMArray* TypedArray(const tarnvm::CHLLArg& argument, int elementType)
{
    tarnvm::IVMArray* array = argument.GetArrayPage();
    return array && array->GetType() == elementType ? array : nullptr;
}

tarnvm::IVMArray* IntArray(const tarnvm::CHLLArg& argument)
{
    return TypedArray(argument, tarnvm::typecode::Int);
}

void WriteInts(const tarnvm::CHLLArg& argument, const std::vector<int>& values)
{
    tarnvm::IVMArray* array = IntArray(argument);
    // Realloc comes last because it changes the array: by then the type fits and there is at least
    // one value. When it fails, no element is set.
    if (!array || values.empty() || !array->Realloc(static_cast<int>(values.size())))
        return;
    for (std::size_t i = 0; i < values.size(); ++i)
        array->SetInt(static_cast<int>(i), values[i]);
}

bool WriteString(const tarnvm::CHLLArg& reference, const std::string& text)
{
    IString* variable = reference.GetStringPage();
    if (!variable)
        return false;
    variable->Set(text.c_str());
    return true;
}

textsurface::CTextSurfaceProperty ReadFont(const tarnvm::CHLLArgs& a, std::size_t first)
{
    // The constructor takes the edge weight ahead of the edge colour, while scripts pass it last:
    // with first at 1, argument 10 goes in before arguments 7, 8 and 9.
    return textsurface::CTextSurfaceProperty(a[first].GetInt(), a[first + 1].GetInt(), a[first + 2].GetInt(),
                                             a[first + 3].GetInt(), a[first + 4].GetInt(), a[first + 5].GetFloat(),
                                             a[first + 9].GetFloat(), a[first + 6].GetInt(), a[first + 7].GetInt(),
                                             a[first + 8].GetInt());
}

namespace {

// Positions 5 and 9 are the weights; the others ints.
bool IsFontWeight(std::size_t i)
{
    return i == 5 || i == 9;
}

} // namespace

bool FontReferencesResolve(const tarnvm::CHLLArgs& a, std::size_t first)
{
    for (std::size_t i = 0; i < 10; ++i) {
        if (IsFontWeight(i) ? !a[first + i].GetRefFloat() : !a[first + i].GetRefInt())
            return false;
    }
    return true;
}

void WriteFont(const tarnvm::CHLLArgs& a, std::size_t first, const textsurface::CTextSurfaceProperty& font)
{
    if (!FontReferencesResolve(a, first))
        return;
    // Entries 5 and 9 only hold the places of the two weights, so that index i matches argument
    // first + i; the loop skips them and they are written afterwards as floats.
    const std::int32_t values[10] = {font.fontType, font.size,         font.color.r,     font.color.g,
                                     font.color.b,  0,                 font.edgeColor.r, font.edgeColor.g,
                                     font.edgeColor.b, 0};
    for (std::size_t i = 0; i < 10; ++i) {
        if (!IsFontWeight(i))
            *a[first + i].GetRefInt() = values[i];
    }
    *a[first + 5].GetRefFloat() = font.weight;
    *a[first + 9].GetRefFloat() = font.edgeWeight;
}

} // namespace partsengine::script
