/*
 * Fills slots 0 to 21 with the script's calls on the engine as a whole: part numbers, layers,
 * updating, input, the thumbnail, the stack's text and the effect sounds. Most of them work on the
 * main scene's controller stack; slots 9, 12 and 20 ask the engine instead. A layer is known to
 * the script by its root part's number, which CreateLayer returns. Handlers without a result still
 * set the return value to void.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "parts/script/PartsThumbnail.h"
#include "sound/HighLevelChannelList.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <vector>

namespace partsengine {

namespace {

// The channel set the parts' effect sounds play on.
constexpr int kPartsSoundSet = 2;

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// A new layer takes two numbers, the auxiliary part's first. A full stack,
// or an allocator that cannot give both, keeps no number and makes no
// layer: -1.
int CreateLayer(int below)
{
    CGUIControllerStack& stack = MainStack();
    // Tested before a number is drawn, so that a full stack leaves nothing to give back.
    if (stack.GetControllerCount() >= CGUIControllerStack::kMaxControllers)
        return -1;
    common::CIDManager& numbers = stack.GetList().GetNumberAllocator();
    const int auxiliary = numbers.Allocate();
    if (auxiliary < 0)
        return -1;
    const int root = numbers.Allocate();
    if (root < 0) {
        // Without this the first number would stay taken with no part behind it.
        numbers.Free(auxiliary);
        return -1;
    }
    stack.InsertControllerAbove(auxiliary, root, below);
    // Only the root's number goes to the script. If the allocator gives 7 and then 8, the
    // auxiliary part is 7 and the layer is 8.
    return root;
}

// The removed layer's user values go into the script's int array.
void RemoveLayer(const tarnvm::CHLLArg& arrayArgument, int layer)
{
    std::vector<int> values;
    MainStack().RemoveController(values, layer);
    // Runs for each call, so the array is also written when the removal yields no values.
    WriteInts(arrayArgument, values);
}

} // namespace

void FillEngineControl(PartsHandlerTable& h)
{
    h[0] = [](CHLLValue& r, const CHLLArgs& a) {
        const int number = a[0].GetInt();
        // Numbers below 1 and blocked parts are passed over silently; the result is void either
        // way.
        if (number >= 1 && !MainStack().IsAccessBlocked(number))
            MainStack().GetList().DeleteComponent(number);
        r.SetVoid();
    };
    // Draws a number and makes no part for it. A negative result, the allocator's sign of failure,
    // goes to the script unchanged.
    h[1] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(MainStack().GetList().GetNumberAllocator().Allocate()); };
    h[2] = [](CHLLValue& r, const CHLLArgs& a) { r.SetBool(MainScene().PartExists(a[0].GetInt())); };
    h[3] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(CreateLayer(a[0].GetInt())); };
    h[4] = [](CHLLValue& r, const CHLLArgs& a) {
        // The array to fill comes first and the layer second.
        RemoveLayer(a[0], a[1].GetInt());
        r.SetVoid();
    };
    h[5] = [](CHLLValue& r, const CHLLArgs& a) {
        MainStack().SelectController(a[0].GetInt());
        r.SetVoid();
    };
    h[6] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(MainStack().GetCurrentLayerNumber()); };
    h[7] = [](CHLLValue& r, const CHLLArgs& a) {
        MainStack().MoveController(a[0].GetInt(), a[1].GetInt());
        r.SetVoid();
    };
    h[8] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(MainStack().IndexOfController(a[0].GetInt())); };
    h[9] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(Engine().GetControllerNumber(a[0].GetInt())); };
    h[10] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(MainStack().GetControllerCount()); };
    // An empty stack has no base layer and gives 0.
    h[11] = [](CHLLValue& r, const CHLLArgs&) {
        const CGUIController* base = MainStack().GetBaseController();
        r.SetInt(base ? base->GetRootNumber() : 0);
    };
    h[12] = [](CHLLValue& r, const CHLLArgs& a) {
        Engine().UpdateParts(a[0].GetInt(), a[1].GetInt(), a[2].GetBool(), a[3].GetFloat(), a[4].GetFloat());
        r.SetVoid();
    };
    // The script gives the flag first, but RefreshAll takes it last, so the arguments are
    // reordered here.
    h[13] = [](CHLLValue& r, const CHLLArgs& a) {
        MainStack().RefreshAll(a[1].GetFloat(), a[2].GetFloat(), a[0].GetBool());
        r.SetVoid();
    };
    // The stack counts suspensions: its "enable" step is the one that
    // unfocuses every layer and raises the count, its "disable" step the one
    // that lowers it.
    h[14] = [](CHLLValue& r, const CHLLArgs&) {
        MainStack().EnableInput();
        r.SetVoid();
    };
    h[15] = [](CHLLValue& r, const CHLLArgs&) {
        MainStack().DisableInput();
        r.SetVoid();
    };
    h[16] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(MainStack().GetFocusedPartNumber()); };
    h[17] = [](CHLLValue& r, const CHLLArgs& a) { r.SetBool(SaveThumbnail(a[0].GetString(), a[1].GetInt())); };
    h[18] = [](CHLLValue& r, const CHLLArgs& a) {
        MainStack().SetStackText(a[0].GetString());
        r.SetVoid();
    };
    h[19] = [](CHLLValue& r, const CHLLArgs&) { SetString(r, MainStack().GetStackText()); };
    h[20] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(Engine().GetCurrentControllerState()); };
    h[21] = [](CHLLValue& r, const CHLLArgs&) {
        // Without a sound system there are no channels to release, and the call does nothing.
        if (zure::CSoundSystem* sound = zure::GetSoundSystem())
            sound->GetHighLevelList().ReleaseChannels(kPartsSoundSet);
        r.SetVoid();
    };
}

} // namespace partsengine
