#pragma once

#include "foundation/host/MainSystem.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/JaffaVM.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The main system's second set-up phase as a test sets it up.
class CFakeInitMainSystem : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override
    {
        ++calls;
        return succeed;
    }
    bool succeed = true;
    int calls = 0;
};

// One machine over an assembled program, written to a fresh start folder
// as "code.ain", with a fake main system whose pump closes the window after
// a few passes. Error dialogs and boxes are recorded by the headless user
// interface.
class CScriptMachine {
public:
    // The machine takes over the caller's reference to the save-data
    // service; without one nothing can be saved.
    explicit CScriptMachine(std::string_view assembly, ISaveData* saveData = nullptr);
    ~CScriptMachine();
    CScriptMachine(const CScriptMachine&) = delete;
    CScriptMachine& operator=(const CScriptMachine&) = delete;

    bool Initialize();
    // Initialises (the test fails when that fails), then runs until the
    // window closes.
    void Run();
    // Initialises, then runs to the script's message pump.
    void RunToPump();

    tarnvm::CJaffaVM& VM() { return *m_vm; }
    CFakeMainSystem& MainSystem() { return m_mainSystem; }
    CFakeInitMainSystem& Init() { return m_init; }
    const CTempFolder& Folder() const { return m_folder; }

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
    CTempFolder m_folder;
    CStartFolder m_start;
    CFakeMainSystem m_mainSystem;
    CFakeInitMainSystem m_init;
    tarnvm::CJaffaVM* m_vm = nullptr;
    std::int32_t m_globalPage = -1;
};

} // namespace testsupport
