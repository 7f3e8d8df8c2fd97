#pragma once

#include "foundation/common/ValueRecords.h"
#include "parts/core/GUIPartsView.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/script/PartsScriptAccess.h"
#include "parts/script/PlainRow.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <string>
#include <type_traits>
#include <utility>

// The shapes most plain-part functions share: one value set on or read from
// the state's sprite, and the sprite's area read out. The part is argument
// 0 and the state the last argument.
namespace partsengine::script {

// Argument 1 handed to the sprite's setter, the state argument 2; a bool
// row answers true whenever the part and the state exist.
template <class Sprite, int kind, class T, void (Sprite::*set)(T), EPartsResult result>
void SetSpriteValue(tarnvm::CHLLValue& r, const tarnvm::CHLLArgs& a)
{
    Sprite* sprite = StateSpriteOf<Sprite, kind>(a, 2);
    if (sprite)
        (sprite->*set)(ArgumentAs<T>(a[1]));
    if constexpr (result == EPartsResult::Bool)
        r.SetBool(sprite != nullptr);
    else
        r.SetVoid();
}

// The getter's value, the state argument 1; the kind's default (false, 0,
// 0.0 or "") without a part.
template <class Sprite, int kind, auto get>
void GetSpriteValue(tarnvm::CHLLValue& r, const tarnvm::CHLLArgs& a)
{
    const Sprite* sprite = StateSpriteOf<Sprite, kind>(a, 1);
    using T = std::decay_t<decltype((std::declval<const Sprite&>().*get)())>;
    if constexpr (std::is_same_v<T, bool>)
        r.SetBool(sprite && (sprite->*get)());
    else if constexpr (std::is_same_v<T, float>)
        r.SetFloat(sprite ? (sprite->*get)() : 0.0f);
    else if constexpr (std::is_same_v<T, std::string>)
        SetString(r, sprite ? (sprite->*get)() : std::string());
    else
        r.SetInt(sprite ? (sprite->*get)() : 0);
}

// The area from arguments 1 to 4, the state argument 5; true whenever the
// part and the state exist, whatever the sprite makes of the values.
template <class Sprite, int kind, void (Sprite::*set)(const common::CRect&)>
void SetSpriteArea(tarnvm::CHLLValue& r, const tarnvm::CHLLArgs& a)
{
    Sprite* sprite = StateSpriteOf<Sprite, kind>(a, 5);
    if (sprite)
        (sprite->*set)(common::CRect(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()));
    r.SetBool(sprite != nullptr);
}

// The area through the references 1 to 4, the state argument 5.
template <class Sprite, int kind, auto get>
void GetSpriteArea(tarnvm::CHLLValue& r, const tarnvm::CHLLArgs& a)
{
    if (const Sprite* sprite = StateSpriteOf<Sprite, kind>(a, 5))
        WriteArea(a, 1, (sprite->*get)());
    r.SetVoid();
}

// A name the plain part's view reads from the state (argument 1).
template <std::string (CGUIPartsView::*get)(int)>
void GetViewName(tarnvm::CHLLValue& r, const tarnvm::CHLLArgs& a)
{
    CGUIPartsView* view = StateView(a, 1);
    SetString(r, view ? (view->*get)(a[1].GetInt()) : std::string());
}

// The state's sprite of one kind and the handler shapes above for it.
template <class Sprite, int kind>
struct SStateSprite {
    static Sprite* Of(const tarnvm::CHLLArgs& a, std::size_t stateArgument)
    {
        return StateSpriteOf<Sprite, kind>(a, stateArgument);
    }
    template <class T, void (Sprite::*set)(T), EPartsResult result = EPartsResult::Bool>
    static constexpr PartsHandler Setter = SetSpriteValue<Sprite, kind, T, set, result>;
    template <auto get>
    static constexpr PartsHandler Getter = GetSpriteValue<Sprite, kind, get>;
    template <auto get>
    static constexpr PartsHandler Area = GetSpriteArea<Sprite, kind, get>;
    template <void (Sprite::*set)(const common::CRect&)>
    static constexpr PartsHandler AreaSetter = SetSpriteArea<Sprite, kind, set>;
};

} // namespace partsengine::script
