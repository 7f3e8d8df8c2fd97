// Loads arbitrary bytes as the expanded image of a global save file into a
// program with globals of every kind the files carry, reads and writes its
// log, and then releases every page: nothing may crash, hang or read out of
// bounds, and a load that fails must leave every global as it was.
#include "fuzz/FuzzPageMachine.h"
#include "platform/Headless.h"
#include "tests/support/FakeSaveData.h"
#include "vm/tarnvm/GlobalLoader.h"
#include "vm/tarnvm/GlobalSaver.h"
#include "vm/tarnvm/MemoryFileCompress.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = R"(
    version 12
    code { RETURN }
    objgroups { "A" }
    structs {
        "Inner" { int n second "n", string label second "label", array<float> values second "values" },
        "Outer" { struct Inner inner second "inner", array<struct Inner> items second "items", ref int r second "r", void },
    }
    functions { "unused" void () }
    globals {
        int i second "i" group 0,
        string s second "s" group 0,
        struct Outer o second "o" group 0,
        array<array<array<string>>> cube second "cube" group 0,
        array<int> list second "list" group 0,
        float f second "f",
    }
)";

// Every global slot and the pages they reach, as a fingerprint of the state.
void Fingerprint(tarnvm::CPageTable& table, std::int32_t page, int depth, std::vector<std::int32_t>& out)
{
    if (depth > 8 || out.size() > 100000)
        return;
    if (const tarnvm::CStringPage* text = table.GetStringPage(page)) {
        for (const char* at = text->Text(); at && *at; ++at)
            out.push_back(*at);
        return;
    }
    const tarnvm::CVarListPage* vars = table.GetVarListPage(page);
    for (int i = 0; vars && i < vars->GetVarCount(); ++i) {
        const std::int32_t value = vars->GetVarUnchecked(i);
        out.push_back(value);
        if (value != page)
            Fingerprint(table, value, depth + 1, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error boxes are recorded rather than shown.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzsupport::CFuzzPageMachine machine(kProgram);
    static auto* store = new testsupport::CFakeSaveData;
    static tarnvm::CMemoryFileCompress compress((store->AddRef(), store));
    static const bool ready = compress.Initialize();
    if (!ready || size > (1 << 16))
        return 0;
    if (!compress.SaveFile("g.sav", data, static_cast<int>(size)))
        return 0;

    tarnvm::CPageTable table;
    table.SetMachine(&machine);
    const std::int32_t globals = table.NewGlobalPage();
    table.SetGlobalPageNumber(globals);
    if (!table.GetGlobalPage(globals)->Init(&machine.GetProgram().Globals()))
        std::abort();

    std::vector<std::int32_t> before;
    Fingerprint(table, globals, 0, before);
    std::int32_t count = 0;
    tarnvm::CGlobalLoader loader(compress);
    if (!loader.Load("A", "k", "g.sav", count, machine.GetProgram(), table)) {
        std::vector<std::int32_t> after;
        Fingerprint(table, globals, 0, after);
        if (after != before || count != 0)
            std::abort();
    }
    std::string log;
    tarnvm::CGlobalLoader(compress).ReadLog("k", "g.sav", log);
    tarnvm::CGlobalSaver(compress).WriteLog("k", "g.sav", "log");
    tarnvm::CGlobalSaver(compress).Save("A", "k", "h.sav", count, machine.GetProgram(), table);

    table.Release(globals);
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
