#pragma once

#include "foundation/host/MainSystem.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/JaffaVM.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vmtest {

using SProgram = testsupport::SScriptProgram;
inline std::string Program(const SProgram& program)
{
    return testsupport::ScriptProgram(program);
}
inline std::string Program(std::string_view code, std::string_view functions = "", std::string_view tables = "")
{
    SProgram program;
    program.code = code;
    program.functions = functions;
    program.tables = tables;
    return Program(program);
}

class CInitMainSystem : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override
    {
        ++calls;
        return succeed;
    }
    bool succeed = true;
    int calls = 0;
};

// One machine over an assembled program, written to a fresh start folder,
// with a fake main system whose pump closes the window after a few passes.
// Error dialogs and boxes are recorded by the headless user interface.
class CMachine {
public:
    explicit CMachine(std::string_view assembly);
    ~CMachine();
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    bool Initialize();
    // Initialises (the test fails when that fails), then runs until the
    // window closes.
    void Run();
    // Initialises, then runs to the script's message pump.
    void RunToPump();

    tarnvm::CJaffaVM& VM() { return *m_vm; }
    testsupport::CFakeMainSystem& MainSystem() { return m_mainSystem; }
    CInitMainSystem& Init() { return m_init; }
    const testsupport::CTempFolder& Folder() const { return m_folder; }

    // Global slot i of the global page made at start-up (it keeps its
    // slots after the main function has ended).
    std::int32_t Global(int index) const;
    float GlobalFloat(int index) const;
    // The text of the string page global i names.
    std::string GlobalString(int index) const;
    // The error dialogs' texts, in the order they were shown.
    std::vector<std::string> Reports() const;
    // The texts of the user-notice boxes.
    std::vector<std::string> Boxes() const;

private:
    testsupport::CTempFolder m_folder;
    testsupport::CStartFolder m_start;
    testsupport::CFakeMainSystem m_mainSystem;
    CInitMainSystem m_init;
    tarnvm::CJaffaVM* m_vm = nullptr;
    std::int32_t m_globalPage = -1;
};

// Program text of the message texts the machine reports (UTF-8 in the
// tests, code page 932 in the machine).
std::string Cp932(std::string_view utf8);

// F_PUSH of a float by its bit pattern, and the pattern itself.
std::string FloatPush(float value);
std::int32_t Bits(float value);

} // namespace vmtest
