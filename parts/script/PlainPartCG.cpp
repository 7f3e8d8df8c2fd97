#include "parts/core/GUIPartsView.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// The plain part's state sprite made a CG sprite. Null, with nothing
// created, for a missing part or a state outside 0 to 3: the part has four
// states and no other.
template <class Sprite, int kind>
Sprite* StateSprite(const CHLLArgs& a, std::size_t stateArgument)
{
    const int state = a[stateArgument].GetInt();
    CGUIPartsView* view = IsState(state) ? PlainPart(a[0]) : nullptr;
    return view ? static_cast<Sprite*>(view->EnsureSprite(kind, state)) : nullptr;
}

CCGSprite* CGSprite(const CHLLArgs& a, std::size_t stateArgument)
{
    return StateSprite<CCGSprite, kSpriteCG>(a, stateArgument);
}

// The same for a loop CG sprite.
CLoopCGSprite* LoopCGSprite(const CHLLArgs& a, std::size_t stateArgument)
{
    return StateSprite<CLoopCGSprite, kSpriteLoopCG>(a, stateArgument);
}

void WriteArea(const CHLLArgs& a, const common::CRect& area)
{
    WriteInt(a[1], area.pos.x);
    WriteInt(a[2], area.pos.y);
    WriteInt(a[3], area.size.cx);
    WriteInt(a[4], area.size.cy);
}

} // namespace

void FillPlainPartCG(PartsHandlerTable& h)
{
    // The common road of a script request: loaded at once, so the part
    // shows it in the next frame.
    h[633] = [](CHLLValue& r, const CHLLArgs& a) {
        CCGSprite* sprite = CGSprite(a, 3);
        r.SetBool(sprite && sprite->SetCG(a[1].GetString(), a[2].GetInt()));
    };
    // Loaded on the CG manager's worker: 788 tells when the picture is in.
    h[634] = [](CHLLValue& r, const CHLLArgs& a) {
        CCGSprite* sprite = CGSprite(a, 2);
        r.SetBool(sprite && sprite->SetCGName(a[1].GetString()));
    };
    h[635] = [](CHLLValue& r, const CHLLArgs& a) {
        const CCGSprite* sprite = CGSprite(a, 1);
        SetString(r, sprite ? sprite->GetCGName() : std::string());
    };
    h[636] = [](CHLLValue& r, const CHLLArgs& a) {
        const CCGSprite* sprite = CGSprite(a, 1);
        r.SetInt(sprite ? sprite->GetDeformation() : 0);
    };
    h[637] = [](CHLLValue& r, const CHLLArgs& a) {
        CCGSprite* sprite = CGSprite(a, 5);
        if (sprite)
            sprite->SetArea({a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()});
        r.SetBool(sprite != nullptr);
    };
    h[638] = [](CHLLValue& r, const CHLLArgs& a) {
        if (const CCGSprite* sprite = CGSprite(a, 5))
            WriteArea(a, sprite->GetArea());
        r.SetVoid();
    };
    h[639] = [](CHLLValue& r, const CHLLArgs& a) {
        CLoopCGSprite* sprite = LoopCGSprite(a, 5);
        r.SetBool(sprite && sprite->SetCGSequence(a[1].GetString(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()));
    };
    // Negative values are kept as given: a loop's area is not checked.
    h[640] = [](CHLLValue& r, const CHLLArgs& a) {
        CLoopCGSprite* sprite = LoopCGSprite(a, 5);
        if (sprite)
            sprite->SetArea({a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()});
        r.SetBool(sprite != nullptr);
    };
    h[641] = [](CHLLValue& r, const CHLLArgs& a) {
        if (const CLoopCGSprite* sprite = LoopCGSprite(a, 5))
            WriteArea(a, sprite->GetArea());
        r.SetVoid();
    };
    h[642] = [](CHLLValue& r, const CHLLArgs& a) {
        const CLoopCGSprite* sprite = LoopCGSprite(a, 1);
        SetString(r, sprite ? sprite->GetPattern() : std::string());
    };
    h[643] = [](CHLLValue& r, const CHLLArgs& a) {
        const CLoopCGSprite* sprite = LoopCGSprite(a, 1);
        r.SetInt(sprite ? sprite->GetFirstNumber() : 0);
    };
    h[644] = [](CHLLValue& r, const CHLLArgs& a) {
        const CLoopCGSprite* sprite = LoopCGSprite(a, 1);
        r.SetInt(sprite ? sprite->GetRequestedCount() : 0);
    };
    h[645] = [](CHLLValue& r, const CHLLArgs& a) {
        const CLoopCGSprite* sprite = LoopCGSprite(a, 1);
        r.SetInt(sprite ? sprite->GetMilliseconds() : 0);
    };
    // Reads the state's sprite as it is, whatever its kind.
    h[788] = [](CHLLValue& r, const CHLLArgs& a) {
        const int state = a[1].GetInt();
        CGUIPartsView* view = IsState(state) ? PlainPart(a[0]) : nullptr;
        r.SetBool(view && view->IsPictureLoading(state));
    };
}

} // namespace partsengine
