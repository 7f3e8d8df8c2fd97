/*
 * Lets scripts apply a named motion and ask for its first and end frames. The handlers reach the
 * motions through Engine(), so they count on the dispatcher having checked that an engine exists.
 */
#include "parts/core/GUIEngine.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

} // namespace

void FillPartMotion(PartsHandlerTable& h)
{
    h[200] = [](CHLLValue& r, const CHLLArgs& a) {
        Engine().ApplyPartsMotion(a[0].GetInt(), a[1].GetString(), a[2].GetInt(), static_cast<float>(a[3].GetInt()));
        r.SetVoid();
    };
    h[201] = [](CHLLValue& r, const CHLLArgs& a) {
        const CPartsMotionMap& motions = Engine().GetMotions();
        const auto motion = motions.find(a[0].GetString());
        // An unknown name gives 0, the same answer as a motion whose first frame is 0.
        r.SetInt(motion == motions.end() ? 0 : motion->second.GetFirstFrame());
    };
    h[202] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(Engine().GetPartsMotionEndFrame(a[0].GetString())); };
}

} // namespace partsengine
