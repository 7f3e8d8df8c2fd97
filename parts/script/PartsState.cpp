/*
 * Fills handlers 797 to 802, which save state into a script's int array or load it back: four work
 * on the engine, two on the main stack's list with a number from argument 0. Each answers false
 * when the array is not one of ints.
 */
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/PartsStateImage.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// An array that does not hold ints is no parts state: it is answered false
// and left as it is.
template <bool (*operation)(CGUIEngine&, tarnvm::IVMArray*)>
void OnArray(CHLLValue& r, const CHLLArgs& a)
{
    tarnvm::IVMArray* array = IntArray(a[0]);
    r.SetBool(array && operation(Engine(), array));
}

} // namespace

void FillPartsState(PartsHandlerTable& h)
{
    h[797] = OnArray<SavePartsState>;
    h[798] = OnArray<SavePartsStateFiltered>;
    h[799] = OnArray<LoadPartsState>;
    h[800] = OnArray<LoadPartsStateFiltered>;
    h[801] = [](CHLLValue& r, const CHLLArgs& a) {
        tarnvm::IVMArray* array = IntArray(a[1]);
        r.SetBool(array && SaveScenePart(MainStack().GetList(), a[0].GetInt(), array));
    };
    h[802] = [](CHLLValue& r, const CHLLArgs& a) {
        // The number comes first in the script call, so the array is argument 1; LoadScenePart
        // takes the two in the opposite order to SaveScenePart.
        tarnvm::IVMArray* array = IntArray(a[1]);
        r.SetBool(array && LoadScenePart(MainStack().GetList(), array, a[0].GetInt()));
    };
}

} // namespace partsengine
