// The variable viewer's requests with arbitrary parameters against one
// machine held at its message pump inside a method, with pages of every
// kind: globals, two frames, strings, arrays of ints, strings and arrays,
// structs with references, delegates and a freed page. The input is a
// list of requests: a byte choosing the request, then its page and slot
// (32 bits each); a value request takes the rest of the input as the
// program's mapping, whose length word may say anything. Every answer
// must decode whole, and nothing may be read outside a page or the mapping.
#include "debug/dpvariable/Controller.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/win32only/FileMapping.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzStoppedMachine.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/ScriptProgram.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        PUSHGLOBALPAGE PUSH 1 REF PUSH 1 PUSHGLOBALPAGE PUSH 0 R_ASSIGN POP POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 4 REF PUSH 0 PUSH 8 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 5 REF S_PUSH "nm" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF PUSH 30 CALLHLL "Array" "Resize" int
        PUSHGLOBALPAGE PUSH 3 REF PUSH 2 PUSH 3 PUSH -1 PUSH -1 CALLHLL "Array" "Allocate" int
        PUSHGLOBALPAGE PUSH 4 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
        PUSHGLOBALPAGE PUSH 5 REF DeletePage PUSHGLOBALPAGE PUSH 5 PUSH -1 ASSIGN POP
        PUSHGLOBALPAGE PUSH 6 REF S_PUSH "ab" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 F_PUSH 2.5 F_ASSIGN POP
        PUSHGLOBALPAGE PUSH 10 REF PUSH 3 CALLHLL "Array" "Resize" int
        PUSHLOCALPAGE PUSH 0 PUSH 9 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 4 CALLMETHOD 0
        RETURN
    look:
        PUSHLOCALPAGE PUSH 0 PUSH 3 ASSIGN POP
        PUSHLOCALPAGE PUSH 1 REF S_PUSH "t" S_ASSIGN POP
        CALLHLL "system" "Peek" void
        RETURN
)";
    program.functions = R"("H@look" void () at look { int a, string t },)";
    program.tables = R"(
        structs {
            "H" { int a, ref int r, void, struct I inner, string name },
            "I" { int deep },
        }
        delegates { "D" int (int n) }
        globals { int g, struct H h, array<int> v, array<array<int>> w, delegate D d, delegate D e, string s,
                  ref struct H n, float f, bool b, array<string> ss }
    )";
    program.mainLocals = "int a";
    program.libraries = R"("system", "Array")";
    return testsupport::ScriptProgram(program);
}

// Made once; the machine stays held at the pump for the whole run.
struct SViewer {
    fuzzsupport::CStoppedMachine machine{Program(), 5};
    testsupport::CFakeDebugLink link;
    IJaffaDebugPlugin* plugin = nullptr;

    SViewer()
    {
        machine.mainSystem.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)});
        machine.mainSystem.provided.push_back({IID_IVM, static_cast<IVM*>(machine.vm)});
        plugin = dpvariable::CreateDPVariable(nullptr, nullptr);
        // No "DP" folder: the program start finds nothing to start.
        if (!plugin->Open())
            std::abort();
        plugin->OnWindowMessage(nullptr, 0x800, 0, 4242);
    }
};

bool DecodesWhole(const testsupport::CFakeDebugLink::SSent& sent)
{
    if (sent.message == 0x805)
        return true;
    if (!sent.payload)
        return false;
    const std::vector<std::uint8_t>& payload = *sent.payload;
    switch (sent.message) {
    case 0x802: return testsupport::DecodePageList(payload).has_value();
    case 0x803: return testsupport::DecodePageContent(payload).has_value();
    case 0x804: return testsupport::DecodeCallStack(payload).has_value();
    case 0x809: return testsupport::DecodeCountMismatches(payload).has_value();
    case 0x80A: return testsupport::DecodePageReferences(payload).has_value();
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
    static SViewer* viewer = new SViewer;
    __lsan_enable();
    constexpr std::uint32_t kRequests[] = {0x803, 0x80A, 0x807, 0x802, 0x804, 0x809, 0x806};
    viewer->link.sent.clear();
    std::size_t at = 0;
    while (at + 9 <= size) {
        const std::uint32_t message = kRequests[data[at] % std::size(kRequests)];
        const std::uint32_t page = Word(data + at + 1);
        const std::uint32_t slot = Word(data + at + 5);
        at += 9;
        if (message == 0x807) {
            // The program's mapping: the rest of the input, its first word
            // the length it claims.
            win32only::CFileMapping mapping;
            const std::size_t rest = size - at;
            if (rest == 0 || !mapping.Create("QuillVMDPVReceive", static_cast<std::uint32_t>(rest)))
                break;
            if (!mapping.Write(0, data + at, rest))
                break;
            viewer->plugin->OnWindowMessage(nullptr, message, page, slot);
            break;
        }
        // Stopping is kept for the next requests; running is the held
        // machine's state anyway.
        viewer->plugin->OnWindowMessage(nullptr, message, message == 0x806 ? page & 1 : page,
                                        static_cast<std::int32_t>(slot));
    }
    for (const testsupport::CFakeDebugLink::SSent& sent : viewer->link.sent) {
        if (!DecodesWhole(sent))
            std::abort();
    }
    return 0;
}
