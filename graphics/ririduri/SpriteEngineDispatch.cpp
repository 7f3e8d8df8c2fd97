/*
 * Maps a script call, given by its function number, to the sprite engine and writes the answer
 * into the caller's result, which is also the pointer returned. Numbers past 19 are marked invalid
 * before the engine is looked up. Without an engine, SetMissing answers with the same type of
 * value the real call would give, so a change to one switch needs the matching change in the
 * other.
 */
#include "graphics/GraphicsLibraries.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace ririduri {

namespace {

// The answer of a function whose engine is missing: what its table says
// for "nothing there".
void SetMissing(tarnvm::CHLLValue* result, unsigned function)
{
    // The void group matches the calls below that answer nothing. Function 6 is a setter but falls
    // to the default: it answers true with an engine and false without one.
    switch (function) {
    case 0:
    case 19:
        result->SetInt(0);
        break;
    case 1:
        result->SetFloat(0.0f);
        break;
    case 5:
    case 8:
    case 9:
    case 11:
    case 13:
    case 15:
    case 17:
        result->SetVoid();
        break;
    default:
        result->SetBool(false);
        break;
    }
}

} // namespace

tarnvm::CHLLValue* RiriduriSpriteEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                                std::vector<tarnvm::CHLLArg>* arguments)
{
    // The number is unsigned, so this one test catches everything outside 0 to 19.
    if (function > 19) {
        result->SetInvalid();
        return result;
    }
    CSpriteEngine* engine = GetSpriteEngine();
    if (!engine) {
        SetMissing(result, function);
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0: result->SetInt(engine->FrameUpdate()); break;
    case 1: result->SetFloat(engine->GetFPS().GetRate()); break;
    case 2: result->SetBool(engine->BeginTransition(a[0].GetInt())); break;
    case 3: result->SetBool(engine->BuildTransitionFrame(a[0].GetFloat())); break;
    case 4: result->SetBool(engine->EndTransition()); break;
    case 5:
        engine->SetViewOffset(a[0].GetInt(), a[1].GetInt());
        result->SetVoid();
        break;
    case 6:
        engine->SetKeepPreviousFrame(a[0].GetBool());
        result->SetBool(true);
        break;
    case 7: result->SetBool(engine->GetKeepPreviousFrame()); break;
    case 8:
        engine->PaceFrame();
        result->SetVoid();
        break;
    case 9:
        engine->GetFrameSkipper().SetPacing(a[0].GetBool());
        result->SetVoid();
        break;
    case 10: result->SetBool(engine->GetFrameSkipper().GetPacing()); break;
    case 11:
        engine->GetFrameSkipper().SetSleepWhileInactive(a[0].GetBool());
        result->SetVoid();
        break;
    case 12: result->SetBool(engine->GetFrameSkipper().GetSleepWhileInactive()); break;
    case 13:
        engine->SetSkipEnabled(a[0].GetBool());
        result->SetVoid();
        break;
    case 14: result->SetBool(engine->GetSkipEnabled()); break;
    case 15:
        engine->SetSkipPermitted(a[0].GetBool());
        result->SetVoid();
        break;
    case 16: result->SetBool(engine->GetSkipPermitted()); break;
    case 17:
        engine->SetSkipSuspended(a[0].GetBool());
        result->SetVoid();
        break;
    case 18: result->SetBool(engine->GetSkipSuspended()); break;
    // Only 19 gets here, since larger numbers were turned away above; it answers 0 without using
    // the engine.
    default: result->SetInt(0); break;
    }
    return result;
}

} // namespace ririduri
