#pragma once

#include "parts/core/GUIComponent.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

// Handlers of the functions that store or read one field of a part's model
// as it is: the part number first, the value second.
namespace partsengine::script {

template <auto Field>
void StoreBool(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    if (CGUIComponent* part = Part(arguments[0]))
        part->EditModel().*Field = arguments[1].GetBool();
    result.SetVoid();
}

template <auto Field>
void ReadBool(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    const CGUIComponent* part = Part(arguments[0]);
    result.SetBool(part && part->GetModel().*Field);
}

template <auto Field>
void StoreInt(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    if (CGUIComponent* part = Part(arguments[0]))
        part->EditModel().*Field = arguments[1].GetInt();
    result.SetVoid();
}

// The no-part answer is the row's own: 0 for most, -1 or 1 for some.
template <auto Field, int NoPart = 0>
void ReadInt(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    const CGUIComponent* part = Part(arguments[0]);
    result.SetInt(part ? part->GetModel().*Field : NoPart);
}

template <auto Field>
void StoreFloat(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    if (CGUIComponent* part = Part(arguments[0]))
        part->EditModel().*Field = arguments[1].GetFloat();
    result.SetVoid();
}

template <auto Field>
void ReadFloat(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    const CGUIComponent* part = Part(arguments[0]);
    result.SetFloat(part ? part->GetModel().*Field : 0.0f);
}

// A member of a record field of the model (a colour channel, a margin).
template <auto Field, auto Member>
void ReadIntOf(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
{
    const CGUIComponent* part = Part(arguments[0]);
    result.SetInt(part ? (part->GetModel().*Field).*Member : 0);
}

} // namespace partsengine::script
