// The script debugger's link messages (0x900 to 0x90D) with arbitrary
// parameters against one machine held at its message pump inside a
// method, with its debug information, the variable viewer connected and an
// editor named. Between messages the machine's trace hook is told of
// arbitrary code offsets, and a request may replace the breakpoint file by
// the rest of the input (conditions included) and read it again. The input
// is a list of requests: a byte choosing the request, then two 32-bit
// parameters. Every answer must decode whole, and nothing may be read
// outside a page, a mapping or the debug information.
#include "debug/debugfile/DebugFile.h"
#include "debug/dpanalysis/Controller.h"
#include "debug/dpvariable/Controller.h"
#include "foundation/common/InterfaceIds.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzStoppedMachine.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using fuzzsupport::Word;

std::string Program()
{
    testsupport::SScriptProgram program;
    program.code = R"(
    main:
        PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 0 PUSH 2 ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF PUSH 4 CALLHLL "Array" "Resize" int
        PUSHGLOBALPAGE PUSH 3 REF S_PUSH "ab" S_ASSIGN POP
        PUSHLOCALPAGE PUSH 0 PUSH 9 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 4 CALLMETHOD 0
        RETURN
    look:
        PUSHLOCALPAGE PUSH 0 PUSH 3 ASSIGN POP

        CALLHLL "system" "Peek" void
        RETURN
)";
    program.functions = R"("H@look" void () at look { int a },)";
    program.tables = R"(
        structs { "H" { int a, string name } }
        globals { int g, struct H h, array<int> v, string s }
    )";
    program.mainLocals = "int a";
    program.libraries = R"("system", "Array")";
    return testsupport::ScriptProgram(program);
}

// Made once; the machine stays held at the pump for the whole run.
struct SDebugger {
    std::string text = Program();
    fuzzsupport::CStoppedMachine machine{text, 5};
    debugfile::CDebugFile debugFile;
    testsupport::CFakeDebugLink link;
    dpanalysis::CController* controller = nullptr;
    IJaffaDebugPlugin* viewer = nullptr;

    SDebugger()
    {
        ainasm::SAinImage image;
        ainasm::CAssembler assembler;
        if (!assembler.Assemble(text, image))
            std::abort();
        const auto bytes = ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", text, 7));
        if (!debugFile.Read(bytes.data(), bytes.size()))
            std::abort();
        machine.mainSystem.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)});
        machine.mainSystem.provided.push_back({IID_IVM, static_cast<IVM*>(machine.vm)});
        machine.mainSystem.provided.push_back({IID_IDebugFile, static_cast<IDebugFile*>(&debugFile)});
        // The editor is a number on the link.
        machine.mainSystem.ideWindowHandle = reinterpret_cast<platform::WindowHandle>(std::uintptr_t{4243});
        viewer = dpvariable::CreateDPVariable(nullptr, nullptr);
        controller = dpanalysis::CController::GetInstance(nullptr, nullptr);
        // No "DP" folder: the program starts find nothing to start.
        if (!viewer->Open() || !controller->Initialize() || !controller->Open())
            std::abort();
        std::filesystem::create_directories(fuzzsupport::HostFolder() + "/DP");
        viewer->OnWindowMessage(nullptr, 0x800, 0, 4244);
        controller->OnWindowMessage(nullptr, 0x900, 0, 4242);
    }
};

bool DecodesWhole(const testsupport::CFakeDebugLink::SSent& sent)
{
    if (sent.message == 0x901 || sent.message == 0x904 || sent.message == 0x401 || sent.message == 0x801)
        return true;
    if (!sent.payload)
        return false;
    const std::vector<std::uint8_t>& payload = *sent.payload;
    switch (sent.message) {
    case 0x902: return testsupport::DecodeDebugInfo(payload).has_value();
    case 0x903: return testsupport::DecodeBreakPoints(payload).has_value();
    case 0x906: return testsupport::DecodeDebugFrames(payload).has_value();
    case 0x909: return testsupport::DecodeText(payload).has_value();
    case 0x90C:
    case 0x90D: return testsupport::DecodeEntryListing(payload).has_value();
    case 0x808: return testsupport::DecodeShownPage(payload).has_value();
    default: return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::KeepOwnObjectScope();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Lives for the whole run: the leak check at exit is for the inputs.
    __lsan_disable();
    static SDebugger* debugger = new SDebugger;
    __lsan_enable();
    // 0x900 to 0x90D, then the trace hook, then a new breakpoint file.
    constexpr std::uint32_t kMessages = 14;
    debugger->link.sent.clear();
    std::size_t at = 0;
    while (at + 9 <= size) {
        const std::uint32_t choice = data[at] % (kMessages + 2);
        const std::uint32_t first = Word(data + at + 1);
        const std::uint32_t second = Word(data + at + 5);
        at += 9;
        if (choice == kMessages) {
            debugger->controller->OnStep(static_cast<std::int32_t>(first));
        } else if (choice == kMessages + 1) {
            fuzzsupport::WriteInput("DP/BreakPointFile.txt",
                                    std::vector<std::uint8_t>(data + at, data + size));
            debugger->controller->OnWindowMessage(nullptr, 0x903, 0, 0);
            break;
        } else {
            debugger->controller->OnWindowMessage(nullptr, 0x900 + choice, first, static_cast<std::int32_t>(second));
        }
    }
    for (const testsupport::CFakeDebugLink::SSent& sent : debugger->link.sent) {
        if (!DecodesWhole(sent))
            std::abort();
    }
    return 0;
}
