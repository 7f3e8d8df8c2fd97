/*
 * Lets scripts drive the main window's text input: composition font and position, the start and
 * end of input, the IME and the text. InputStringDispatch first fills in the answer that holds
 * without a text input, then calls the interface if there is one and overwrites that answer where
 * the call gives a bool. CreateInputString has to run first, or known functions give just those
 * default answers.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <iterator>
#include <memory>

namespace inputstring {

// The state of the "InputString" library: the main window's text input,
// found on first use and kept.
class CApp {
public:
    IInputString* GetInputString()
    {
        // A failed lookup is not remembered: while the pointer is null, the next call asks again.
        if (!m_inputString)
            m_inputString = host::QueryMainSystem<IInputString>(IID_IInputString);
        return m_inputString;
    }

private:
    IInputString* m_inputString = nullptr;
};

namespace {

std::unique_ptr<CApp> g_app;

} // namespace

tarnvm::CHLLValue* InputStringDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments)
{
    enum EResult { Void, Bool, Text };
    // Indexed by function number, so a new case below needs its entry here; the length is also the
    // bound for unknown numbers.
    static constexpr EResult kResults[] = {Void, Void, Void, Void, Void, Void, Bool, Text, Void, Bool, Bool};
    if (function >= std::size(kResults)) {
        result->SetInvalid();
        return result;
    }
    IInputString* input = g_app ? g_app->GetInputString() : nullptr;
    const tarnvm::CHLLArgs a(arguments);
    switch (kResults[function]) {
    case Void: result->SetVoid(); break;
    case Bool: result->SetBool(false); break;
    // Returns at once, which is why function 7 has no case in the second switch.
    case Text: *result = tarnvm::CHLLValue(input ? input->GetText() : ""); return result;
    }
    if (!input)
        return result;
    switch (function) {
    case 0: input->SetCompositionFont(a[0].GetInt(), a[1].GetString().c_str(), a[2].GetInt()); break;
    case 1: input->SetCompositionPos(a[0].GetInt(), a[1].GetInt()); break;
    case 2: input->Begin(); break;
    case 3: input->End(); break;
    case 4: input->OpenIME(); break;
    case 5: input->CloseIME(); break;
    case 6: result->SetBool(input->IsIMEOpen()); break;
    case 8: input->ClearText(); break;
    case 9: result->SetBool(input->IsComposing()); break;
    case 10: result->SetBool(input->HasCandidates()); break;
    default: break;
    }
    return result;
}

bool CreateInputString()
{
    g_app = std::make_unique<CApp>();
    return true;
}

void DestroyInputString()
{
    g_app.reset();
}

} // namespace inputstring
