/*
 * Assembles a script, runs it on a virtual machine against a fake main system, and reads back what
 * it left. The constructor writes the program and creates the machine; Run and RunToPump
 * initialise it first, which also notes the global page the Global readers look in. Reports and
 * Boxes read the headless user interface instead.
 */
#include "tests/support/ScriptMachine.h"

#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/support/AinFixture.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

namespace testsupport {

// m_folder is declared before m_start, so its path exists here, and the previous start folder is
// back before the temporary one is deleted.
CScriptMachine::CScriptMachine(std::string_view assembly, ISaveData* saveData) : m_start(m_folder.Engine())
{
    platform::CHeadlessUi::Instance().Reset();
    const std::vector<std::uint8_t> bytes = AssembleAin(assembly);
    m_folder.WriteHostFile("code.ain", std::string(bytes.begin(), bytes.end()));
    m_mainSystem.pumpsBeforeQuit = 2;
    m_vm = new tarnvm::CJaffaVM(saveData);
}

CScriptMachine::~CScriptMachine()
{
    m_vm->Release();
}

bool CScriptMachine::Initialize()
{
    const bool done = m_vm->Initialize(&m_mainSystem, &m_init);
    m_globalPage = m_vm->GetPageTable().GetGlobalPageNumber();
    return done;
}

void CScriptMachine::Run()
{
    // ASSERT_TRUE returns from this function, so the script is not run after a failed start.
    ASSERT_TRUE(Initialize()) << "reports: " << (Reports().empty() ? "" : Reports().back());
    EXPECT_TRUE(m_vm->Run());
}

void CScriptMachine::RunToPump()
{
    ASSERT_TRUE(Initialize()) << "reports: " << (Reports().empty() ? "" : Reports().back());
    EXPECT_TRUE(m_vm->RunUntilMessagePump());
}

std::int32_t CScriptMachine::Global(int index) const
{
    std::int32_t value = 0;
    EXPECT_TRUE(m_vm->GetPageTable().GetSlot(m_globalPage, index, value)) << "global " << index;
    return value;
}

float CScriptMachine::GlobalFloat(int index) const
{
    return tarnvm::ops::AsFloat(Global(index));
}

std::string CScriptMachine::GlobalString(int index) const
{
    // The slot holds a page number, not the text.
    const tarnvm::CStringPage* page = m_vm->GetPageTable().GetStringPage(Global(index));
    if (!page)
        return "<no string page>";
    return page->Text() ? page->Text() : "";
}

std::vector<std::string> CScriptMachine::Reports() const
{
    std::vector<std::string> texts;
    for (const auto& dialog : platform::CHeadlessUi::Instance().GetDialogs()) {
        // A dialog without this text still adds an empty entry, so indexes match the dialogs.
        const auto found = dialog.texts.find(usernotice::CVMErrorDialog::kMessageId);
        std::string text = found == dialog.texts.end() ? std::string() : found->second;
        std::erase(text, '\r');
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> CScriptMachine::Boxes() const
{
    std::vector<std::string> texts;
    for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace testsupport
