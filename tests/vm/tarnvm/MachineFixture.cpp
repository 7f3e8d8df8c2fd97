#include "tests/vm/tarnvm/MachineFixture.h"

#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "platform/TextCodec.h"
#include "tests/support/AinFixture.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

namespace vmtest {

std::string Cp932(std::string_view utf8)
{
    return platform::Utf8ToCp932(std::string(utf8));
}

std::string FloatPush(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "F_PUSH 0x%08X ", std::bit_cast<std::uint32_t>(value));
    return text;
}

std::int32_t Bits(float value)
{
    return std::bit_cast<std::int32_t>(value);
}

CMachine::CMachine(std::string_view assembly) : m_start(m_folder.Engine())
{
    platform::CHeadlessUi::Instance().Reset();
    const std::vector<std::uint8_t> bytes = testsupport::AssembleAin(assembly);
    m_folder.WriteHostFile("code.ain", std::string(bytes.begin(), bytes.end()));
    m_mainSystem.pumpsBeforeQuit = 2;
    m_vm = new tarnvm::CJaffaVM(nullptr);
}

CMachine::~CMachine()
{
    m_vm->Release();
}

bool CMachine::Initialize()
{
    const bool done = m_vm->Initialize(&m_mainSystem, &m_init);
    m_globalPage = m_vm->GetPageTable().GetGlobalPageNumber();
    return done;
}

void CMachine::Run()
{
    ASSERT_TRUE(Initialize()) << "reports: " << (Reports().empty() ? "" : Reports().back());
    EXPECT_TRUE(m_vm->Run());
}

void CMachine::RunToPump()
{
    ASSERT_TRUE(Initialize()) << "reports: " << (Reports().empty() ? "" : Reports().back());
    EXPECT_TRUE(m_vm->RunUntilMessagePump());
}

std::int32_t CMachine::Global(int index) const
{
    std::int32_t value = 0;
    EXPECT_TRUE(m_vm->GetPageTable().GetSlot(m_globalPage, index, value)) << "global " << index;
    return value;
}

float CMachine::GlobalFloat(int index) const
{
    return tarnvm::ops::AsFloat(Global(index));
}

std::string CMachine::GlobalString(int index) const
{
    const tarnvm::CStringPage* page = m_vm->GetPageTable().GetStringPage(Global(index));
    if (!page)
        return "<no string page>";
    return page->Text() ? page->Text() : "";
}

std::vector<std::string> CMachine::Reports() const
{
    std::vector<std::string> texts;
    for (const auto& dialog : platform::CHeadlessUi::Instance().GetDialogs()) {
        const auto found = dialog.texts.find(usernotice::CVMErrorDialog::kMessageId);
        std::string text = found == dialog.texts.end() ? std::string() : found->second;
        std::erase(text, '\r');
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> CMachine::Boxes() const
{
    std::vector<std::string> texts;
    for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace vmtest
