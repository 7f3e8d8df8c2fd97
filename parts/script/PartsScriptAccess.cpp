#include "parts/script/PartsScriptAccess.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

namespace partsengine::script {

CGUIEngine& Engine()
{
    return *GetGUIEngine();
}

CGUIScene& MainScene()
{
    return Engine().GetMainScene();
}

CGUIControllerStack& MainStack()
{
    return MainScene().GetStack();
}

CGUIComponent* Part(const tarnvm::CHLLArg& number)
{
    return MainScene().GetComponent(number.GetInt());
}

CGUIPartsView* PlainPart(const tarnvm::CHLLArg& number)
{
    return MainStack().GetPartsView(number.GetInt());
}

void SetString(tarnvm::CHLLValue& result, const std::string& text)
{
    result = tarnvm::CHLLValue(text);
}

void WriteInt(const tarnvm::CHLLArg& reference, int value)
{
    if (std::int32_t* slot = reference.GetRefInt())
        *slot = value;
}

void WriteFloat(const tarnvm::CHLLArg& reference, float value)
{
    if (float* slot = reference.GetRefFloat())
        *slot = value;
}

tarnvm::IVMArray* IntArray(const tarnvm::CHLLArg& argument)
{
    tarnvm::IVMArray* array = argument.GetArrayPage();
    return array && array->GetType() == tarnvm::typecode::Int ? array : nullptr;
}

} // namespace partsengine::script
