/*
 * Gives scripts a part's switches and small settings. Plain model fields go through the Store and
 * Read templates, while lambdas serve the rows that need a range test, several values at once or a
 * call beyond the model. Rows 200 to 202 belong to the motion handlers, so a handler added in that
 * gap would collide with theirs.
 */
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIView.h"
#include "parts/script/ModelProperty.h"
#include "parts/script/PartsEngineFamilies.h"

#include <cstddef>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using M = CGUIModel;

// The index is a template argument, so each anchor gets a plain function that fits the table
// without a capture. A missing part reads as false.
template <std::size_t Index>
void ReadAnchor(CHLLValue& r, const CHLLArgs& a)
{
    const CGUIComponent* part = Part(a[0]);
    r.SetBool(part && part->GetModel().anchors[Index]);
}

// The table has four slots; any other index touches no part and names no
// sound.
bool IsSoundSlot(int index)
{
    return index >= 0 && index < CGUIModel::kSoundSlotCount;
}

// Model flag and view change in the same call, so they stay in step; storing the field alone, as
// StoreBool does for other rows, would leave the view untold.
void SuspendTextures(const tarnvm::CHLLArg& number, bool suspend)
{
    CGUIComponent* part = Part(number);
    if (!part)
        return;
    part->EditModel().textureSuspend = suspend;
    if (suspend)
        part->GetView()->SuspendTextures();
    else
        part->GetView()->ResumeTextures();
}

} // namespace

void FillPartOptions(PartsHandlerTable& h)
{
    h[173] = StoreBool<&M::onCursorTransparent>;
    h[174] = ReadBool<&M::onCursorTransparent>;
    h[175] = StoreBool<&M::clickAllowed>;
    h[176] = ReadBool<&M::clickAllowed>;
    h[177] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->SetComment(a[1].GetString());
        r.SetVoid();
    };
    h[178] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        SetString(r, part ? part->GetModel().GetComment() : std::string());
    };
    h[179] = StoreBool<&M::drag>;
    h[180] = ReadBool<&M::drag>;
    h[181] = StoreInt<&M::swipe>;
    h[182] = ReadInt<&M::swipe>;
    // Acts on the main stack and not on one part, so the arguments are left unread.
    h[183] = [](CHLLValue& r, const CHLLArgs&) {
        MainStack().ResetCurrentInputTarget();
        r.SetVoid();
    };
    h[184] = StoreBool<&M::gazeUpdate>;
    h[185] = ReadBool<&M::gazeUpdate>;
    // Replaces all four anchors together: arguments 1 to 4 land at indexes 0 to 3, the order in
    // which rows 187 to 190 read them.
    h[186] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().anchors = {a[1].GetBool(), a[2].GetBool(), a[3].GetBool(), a[4].GetBool()};
        r.SetVoid();
    };
    h[187] = ReadAnchor<0>;
    h[188] = ReadAnchor<1>;
    h[189] = ReadAnchor<2>;
    h[190] = ReadAnchor<3>;
    h[191] = [](CHLLValue& r, const CHLLArgs& a) {
        // The index follows the name here, as argument 2; row 192 has it as argument 1.
        const int index = a[2].GetInt();
        if (CGUIComponent* part = IsSoundSlot(index) ? Part(a[0]) : nullptr)
            part->EditModel().SetSoundName(index, a[1].GetString());
        r.SetVoid();
    };
    h[192] = [](CHLLValue& r, const CHLLArgs& a) {
        const int index = a[1].GetInt();
        const CGUIComponent* part = IsSoundSlot(index) ? Part(a[0]) : nullptr;
        SetString(r, part ? part->GetEffectSoundName(index) : std::string());
    };
    h[193] = StoreBool<&M::pixelHitTest>;
    h[194] = ReadBool<&M::pixelHitTest>;
    h[195] = StoreBool<&M::positionsAreRates>;
    h[196] = ReadBool<&M::positionsAreRates>;
    // 1 asks for one more update; the update then makes it 2, frozen.
    h[197] = [](CHLLValue& r, const CHLLArgs& a) {
        // Setting true again on a part already at 2 puts it back to 1, which lets one more update
        // through.
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().updateLock = a[1].GetBool() ? 1 : 0;
        r.SetVoid();
    };
    h[198] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        const int lock = part ? part->GetModel().updateLock : 0;
        // Requested and frozen both count as locked, so a script reads true as soon as it has set
        // the lock.
        r.SetBool(lock == 1 || lock == 2);
    };
    h[199] = StoreBool<&M::wheelEnabled>;
    h[203] = [](CHLLValue& r, const CHLLArgs& a) {
        SuspendTextures(a[0], true);
        r.SetVoid();
    };
    h[204] = [](CHLLValue& r, const CHLLArgs& a) {
        SuspendTextures(a[0], false);
        r.SetVoid();
    };
    h[205] = StoreBool<&M::speedUpEnabled>;
    h[206] = ReadBool<&M::speedUpEnabled>;
}

} // namespace partsengine
