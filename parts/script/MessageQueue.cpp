/*
 * Lets a script work through the messages of the main scene one at a time. It reads the front
 * message's sender, type and values, then removes it, which brings the next one to the front for
 * the same readers. Readers leave the queue as it is, so a script that does not remove the front
 * message sees it again.
 */
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIMessage.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using EList = CGUIMessageList::EList;

// The message the readers look at: the first of the main scene's queue.
const CGUIMessage* Front()
{
    // Asked afresh by the handlers, so no pointer is held across a removal. They check for null,
    // which means there is no message to read.
    return MainScene().GetMessagesConst().GetFront();
}

// Empties both lists, so messages still pending do not turn up after the queue was cleared.
void ClearMessages(CGUIScene& scene)
{
    scene.GetMessages().Clear(EList::Queue);
    scene.GetMessages().Clear(EList::Pending);
}

} // namespace

void FillMessageQueue(PartsHandlerTable& h)
{
    h[53] = [](CHLLValue& r, const CHLLArgs&) {
        // The system scene is cleared too, although the readers below look at the main scene.
        ClearMessages(Engine().GetSystemScene());
        ClearMessages(MainScene());
        r.SetVoid();
    };
    h[54] = [](CHLLValue& r, const CHLLArgs&) {
        MainScene().GetMessages().RemoveFront();
        r.SetVoid();
    };
    h[55] = [](CHLLValue& r, const CHLLArgs&) {
        const CGUIMessage* front = Front();
        r.SetInt(front ? front->GetSenderNumber() : 0);
    };
    h[56] = [](CHLLValue& r, const CHLLArgs&) {
        const CGUIMessage* front = Front();
        // Without a message this answers -1, as the type does, while the sender's number and the
        // value count answer 0.
        r.SetInt(front ? front->GetSenderUserValue() : -1);
    };
    h[57] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(MainScene().GetPartUserValue(a[0].GetInt())); };
    h[58] = [](CHLLValue& r, const CHLLArgs&) {
        const CGUIMessage* front = Front();
        r.SetInt(front ? front->GetType() : -1);
    };
    h[59] = [](CHLLValue& r, const CHLLArgs&) {
        const CGUIMessage* front = Front();
        r.SetInt(front ? static_cast<int>(front->GetValues().size()) : 0);
    };
    // The argument picks one value of the message; the script can ask its type here before
    // choosing the int, float, bool or string reader.
    h[60] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(Engine().GetMessageVariableType(a[0].GetInt())); };
    h[61] = [](CHLLValue& r, const CHLLArgs& a) { r.SetInt(Engine().GetMessageVariableInt(a[0].GetInt())); };
    h[62] = [](CHLLValue& r, const CHLLArgs& a) { r.SetFloat(Engine().GetMessageVariableFloat(a[0].GetInt())); };
    h[63] = [](CHLLValue& r, const CHLLArgs& a) { r.SetBool(Engine().GetMessageVariableBool(a[0].GetInt())); };
    h[64] = [](CHLLValue& r, const CHLLArgs& a) {
        SetString(r, MainScene().GetMessagesConst().GetFrontStringValue(a[0].GetInt()));
    };
}

} // namespace partsengine
