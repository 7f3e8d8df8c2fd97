/*
 * Fills handlers 730 to 769, through which scripts load, play, seek and query the Flat sprite of a
 * plain part's state. Most rows come from templates that find the sprite, call one member on it
 * and turn the outcome into the script's result; rows with another argument layout, answer or
 * default are lambdas. Argument 0 is the part and the state comes last, so the state's index grows
 * with the values before it. The lookup makes the state's sprite a Flat one, and that holds for
 * getters as well as setters. Only 769 works without a part.
 */
#include "parts/core/GUIEngine.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainPartAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using R = EPartsResult;

using Flat = SStateSprite<CFlatSprite, kSpriteFlat>;

// A string in argument 1, the state in argument 2; the sprite's answer, or
// the result's default without a part.
template <auto call>
void WithName(CHLLValue& r, const CHLLArgs& a)
{
    CFlatSprite* sprite = Flat::Of(a, 2);
    using T = std::decay_t<decltype((std::declval<CFlatSprite&>().*call)(std::string()))>;
    // The member's return type alone picks the branch, at compile time. A type other than void,
    // bool or string ends in the int branch, so a member returning float would need a branch of
    // its own, as GetSpriteValue has.
    if constexpr (std::is_void_v<T>) {
        if (sprite)
            (sprite->*call)(a[1].GetString());
        r.SetVoid();
    } else if constexpr (std::is_same_v<T, bool>) {
        r.SetBool(sprite && (sprite->*call)(a[1].GetString()));
    } else if constexpr (std::is_same_v<T, std::string>) {
        SetString(r, sprite ? (sprite->*call)(a[1].GetString()) : std::string());
    } else {
        r.SetInt(sprite ? (sprite->*call)(a[1].GetString()) : 0);
    }
}

// A name in argument 1, its replacement in argument 2, the state in 3.
template <void (CFlatSprite::*set)(const std::string&, const std::string&)>
void SetProxy(CHLLValue& r, const CHLLArgs& a)
{
    // With no sprite the call does nothing, and the script is not told, since the result is void
    // either way.
    if (CFlatSprite* sprite = Flat::Of(a, 3))
        (sprite->*set)(a[1].GetString(), a[2].GetString());
    r.SetVoid();
}

// Argument 1 an index, the state argument 2.
template <std::string (CFlatSprite::*get)(int) const>
void NameAt(CHLLValue& r, const CHLLArgs& a)
{
    // The index is handed on as the script gave it; the range is left to the member.
    const CFlatSprite* sprite = Flat::Of(a, 2);
    SetString(r, sprite ? (sprite->*get)(a[1].GetInt()) : std::string());
}

// The state alone: the sprite does the work, and a bool row answers true
// whenever the part and the state exist.
template <void (*act)(CFlatSprite&), R result>
void Act(CHLLValue& r, const CHLLArgs& a)
{
    CFlatSprite* sprite = Flat::Of(a, 1);
    if (sprite)
        act(*sprite);
    // The action returns nothing, so true says that the sprite was found, not that anything about
    // it changed.
    if constexpr (result == R::Bool)
        r.SetBool(sprite != nullptr);
    else
        r.SetVoid();
}

// Act takes a function of the sprite alone, so these small adapters fix the argument of SetPaused
// or name the member to call.
void Stop(CFlatSprite& sprite) { sprite.SetPaused(true); }
void Start(CFlatSprite& sprite) { sprite.SetPaused(false); }
void Rewind(CFlatSprite& sprite) { sprite.Restart(); }
void ClearCGs(CFlatSprite& sprite) { sprite.ClearCGProxies(); }
void ClearSounds(CFlatSprite& sprite) { sprite.ClearSoundProxies(); }

} // namespace

void FillPlainPartFlat(PartsHandlerTable& h)
{
    h[730] = WithName<&CFlatSprite::LoadFlat>;
    // Stopped on its first frame: it moves once 735 starts it.
    h[731] = [](CHLLValue& r, const CHLLArgs& a) {
        CFlatSprite* sprite = Flat::Of(a, 2);
        const bool loaded = sprite && sprite->LoadFlat(a[1].GetString());
        // The pause has to follow the load and depends on its success: a failed load answers false
        // without reaching SetPaused.
        if (loaded)
            sprite->SetPaused(true);
        r.SetBool(loaded);
    };
    // On the Flat worker: 788 tells while it is in flight.
    h[732] = WithName<&CFlatSprite::LoadFlatAsync>;
    h[733] = Flat::Getter<&CFlatSprite::GetFlatName>;
    h[734] = Act<Stop, R::Bool>;
    h[735] = Act<Start, R::Bool>;
    h[736] = Flat::Getter<&CFlatSprite::IsAtEnd>;
    h[737] = Flat::Getter<&CFlatSprite::IsPaused>;
    h[738] = Flat::Getter<&CFlatSprite::GetCurrentFrame>;
    h[739] = Act<Rewind, R::Bool>;
    // Not an Act row, because the script gets the sprite's own answer: false can mean a missing
    // part or a seek that did not succeed.
    h[740] = [](CHLLValue& r, const CHLLArgs& a) {
        CFlatSprite* sprite = Flat::Of(a, 1);
        r.SetBool(sprite && sprite->SeekToEnd());
    };
    // The frame number is passed on unchecked, and the sprite's answer goes back to the script.
    h[741] = [](CHLLValue& r, const CHLLArgs& a) {
        CFlatSprite* sprite = Flat::Of(a, 2);
        r.SetBool(sprite && sprite->SeekFrame(a[1].GetInt()));
    };
    h[742] = Flat::Getter<&CFlatSprite::GetEndFrame>;
    // Setter answers a bool unless told otherwise; R::Void makes this row silent about a missing
    // part.
    h[743] = Flat::Setter<int, &CFlatSprite::SetStartSeek, R::Void>;
    h[744] = Flat::Getter<&CFlatSprite::GetStartSeek>;
    h[745] = WithName<&CFlatSprite::FindScriptKeyFrame>;
    h[746] = WithName<&CFlatSprite::SeekToScriptKey>;
    h[747] = Flat::AreaSetter<&CFlatSprite::SetSurfaceArea>;
    h[748] = Flat::Area<&CFlatSprite::GetSurfaceArea>;
    // Six rows for CGs, then six for sounds from 755 in the same order: the count, a name by
    // index, then setting, reading, removing and clearing replacements.
    h[749] = Flat::Getter<&CFlatSprite::GetCGCount>;
    h[750] = NameAt<&CFlatSprite::GetCGName>;
    h[751] = SetProxy<&CFlatSprite::SetCGProxy>;
    h[752] = WithName<&CFlatSprite::GetCGProxy>;
    h[753] = WithName<&CFlatSprite::RemoveCGProxy>;
    h[754] = Act<ClearCGs, R::Void>;
    h[755] = Flat::Getter<&CFlatSprite::GetSoundCount>;
    h[756] = NameAt<&CFlatSprite::GetSoundName>;
    h[757] = SetProxy<&CFlatSprite::SetSoundProxy>;
    h[758] = WithName<&CFlatSprite::GetSoundProxy>;
    h[759] = WithName<&CFlatSprite::RemoveSoundProxy>;
    h[760] = Act<ClearSounds, R::Void>;
    h[761] = Flat::Setter<float, &CFlatSprite::SetPlaySpeed, R::Void>;
    // A part that cannot be found plays at the normal speed.
    h[762] = [](CHLLValue& r, const CHLLArgs& a) {
        // Flat::Getter would answer 0.0 without a sprite, so the default of 1.0 needs a row of its
        // own.
        const CFlatSprite* sprite = Flat::Of(a, 1);
        r.SetFloat(sprite ? sprite->GetPlaySpeed() : 1.0f);
    };
    h[763] = Flat::Getter<&CFlatSprite::GetFramesPerSecond>;
    // A name and a bool come before the state, which makes the state argument 3; WithName passes
    // only the name and expects the state at 2.
    h[764] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CFlatSprite* sprite = Flat::Of(a, 3))
            sprite->SetLayerEnabled(a[1].GetString(), a[2].GetBool());
        r.SetVoid();
    };
    h[765] = WithName<&CFlatSprite::IsLayerEnabled>;
    h[766] = Flat::Getter<&CFlatSprite::GetViewWidth>;
    h[767] = Flat::Getter<&CFlatSprite::GetViewHeight>;
    h[768] = [](CHLLValue& r, const CHLLArgs& a) {
        CFlatSprite* sprite = Flat::Of(a, 1);
        SetString(r, sprite ? sprite->GetFlatInformation() : std::string());
    };
    // No part: the engine alone.
    h[769] = [](CHLLValue& r, const CHLLArgs& a) {
        // Argument 0 is the name here, not a part number, so no part is created by asking. Without
        // a Flat engine the answer is false.
        CFlatEngine* flats = GetFlatEngine(Engine());
        r.SetBool(flats && flats->ExistsFlat(a[0].GetString()));
    };
}

} // namespace partsengine
