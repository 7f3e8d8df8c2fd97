#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsViewInput.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainPartAccess.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

using CG = SStateSprite<CCGSprite, kSpriteCG>;
using LoopCG = SStateSprite<CLoopCGSprite, kSpriteLoopCG>;

} // namespace

void FillPlainPartCG(PartsHandlerTable& h)
{
    // The common road of a script request: loaded at once, so the part
    // shows it in the next frame.
    h[633] = [](CHLLValue& r, const CHLLArgs& a) {
        CCGSprite* sprite = CG::Of(a, 3);
        r.SetBool(sprite && sprite->SetCG(a[1].GetString(), a[2].GetInt()));
    };
    // Loaded on the CG manager's worker: 788 tells when the picture is in.
    h[634] = [](CHLLValue& r, const CHLLArgs& a) {
        CCGSprite* sprite = CG::Of(a, 2);
        r.SetBool(sprite && sprite->SetCGName(a[1].GetString()));
    };
    h[635] = CG::Getter<&CCGSprite::GetCGName>;
    h[636] = CG::Getter<&CCGSprite::GetDeformation>;
    h[637] = CG::AreaSetter<&CCGSprite::SetArea>;
    h[638] = CG::Area<&CCGSprite::GetArea>;
    h[639] = [](CHLLValue& r, const CHLLArgs& a) {
        CLoopCGSprite* sprite = LoopCG::Of(a, 5);
        r.SetBool(sprite && sprite->SetCGSequence(a[1].GetString(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()));
    };
    // Negative values are kept as given: a loop's area is not checked.
    h[640] = LoopCG::AreaSetter<&CLoopCGSprite::SetArea>;
    h[641] = LoopCG::Area<&CLoopCGSprite::GetArea>;
    h[642] = LoopCG::Getter<&CLoopCGSprite::GetPattern>;
    h[643] = LoopCG::Getter<&CLoopCGSprite::GetFirstNumber>;
    h[644] = LoopCG::Getter<&CLoopCGSprite::GetRequestedCount>;
    h[645] = LoopCG::Getter<&CLoopCGSprite::GetMilliseconds>;
    // Reads the state's sprite as it is, whatever its kind.
    h[788] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIPartsView* view = StateView(a, 1);
        r.SetBool(view && view->IsPictureLoading(a[1].GetInt()));
    };
    // The second argument is a look, 2 (on cursor) or 3 (click), not a
    // state. The view copies the part's sound names at its update; a name
    // given since then plays too.
    h[790] = [](CHLLValue& r, const CHLLArgs& a) {
        const int look = a[1].GetInt();
        if (CGUIPartsView* view = look == 2 || look == 3 ? PlainPart(a[0]) : nullptr) {
            view->GetLLParts().SetStateSoundName(view->GetPart()->GetEffectSoundName(look), look);
            view->GetInput().PlayLookSound(look);
        }
        r.SetVoid();
    };
}

} // namespace partsengine
