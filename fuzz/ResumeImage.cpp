// Loads arbitrary bytes as a resume image into a running machine, either as
// they come or spliced into a well-formed image of the same machine so that
// the parser is reached past its head. A load either fails and leaves the
// machine's state as it was, or succeeds; a loaded state must save again
// and load back.
#include "fuzz/FuzzFolder.h"
#include "platform/Headless.h"
#include "tests/support/FakeMainSystem.h"
#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/Resume.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The program that yields the seed. `f` saves from inside a call, so the image holds a nested
// frame with a string and an array of string arrays, beside globals and locals of int, float,
// string, struct, array, delegate and reference type. The key "key" and the name "<memory>seed"
// must stay the same as those used in the C++ below.
constexpr const char* kProgram = R"(
    version 12
    main "main"
    code {
        start:
            PUSH 3 CALLFUNC "f"
            CALLHLL "system" "Peek" void
        f_body:
            S_PUSH "key" S_PUSH "<memory>seed" PUSHGLOBALPAGE PUSH 0 CALLHLL "system" "ResumeSave" void POP
            RETURN
        message_body: RETURN
        rate_body: F_PUSH 1.0
            RETURN
        color_body: RETURN
    }
    delegates { "Handler" void () }
    structs { "S" { int x, string s, array<int> list, delegate Handler d } }
    functions {
        "main" void () at start { int i, string s, struct S o },
        "message" void (int number, int count, string text) at message_body,
        "message::detail::GetMessageSpeedRate" float () at rate_body,
        "message::detail::GetReadMessageTextColor" void (ref int r, void, ref int g, void, ref int b, void) at color_body,
        "f" void (int a) at f_body { string t, array<array<string>> grid },
    }
    globals { int saved, float b, string c, struct S d, array<int> e, ref int f, void, ref string g }
    libraries { "system" }
)";

class CNoSetUp : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override { return true; }
};

// One machine serves the whole run, and its constructor leaves it stopped at a message pump after
// `f` has saved. If the program does not assemble, start or save, it aborts, since no input could
// then be tested.
struct SMachine {
    SMachine()
    {
        ainasm::SAinImage image;
        ainasm::CAssembler assembler;
        if (!assembler.Assemble(kProgram, image))
            std::abort();
        fuzzsupport::WriteInput("code.ain", ainasm::CAinWriter::WriteFile(image));
        mainSystem.pumpsBeforeQuit = -1;
        vm = new tarnvm::CJaffaVM(nullptr);
        if (!vm->Initialize(&mainSystem, &setUp) || !vm->RunUntilMessagePump())
            std::abort();
        tarnvm::CReadFile reader;
        if (!vm->GetResumeManager().Fetch("<memory>seed", reader, true)) {
            // Prints the texts of the recorded dialogs, as the abort alone would not tell why the
            // save is missing.
            for (const auto& dialog : platform::CHeadlessUi::Instance().GetDialogs()) {
                for (const auto& [id, text] : dialog.texts)
                    std::fprintf(stderr, "seed not saved: %s\n", text.c_str());
            }
            std::abort();
        }
        // Copied out because `reader` ends with the constructor, while the seed is spliced again
        // for later inputs.
        seed.assign(reader.Buffer().Data(), reader.Buffer().Data() + reader.GetSize());
    }

    // The page table in its saved form, so that two states can be compared byte by byte.
    std::vector<std::uint8_t> PageImage()
    {
        tarnvm::CWriteFile writer;
        vm->GetPageTable().Save(writer);
        return {writer.Data(), writer.Data() + writer.GetSize()};
    }

    testsupport::CFakeMainSystem mainSystem;
    CNoSetUp setUp;
    tarnvm::CJaffaVM* vm = nullptr;
    std::vector<std::uint8_t> seed;
};

// Puts the bytes under a memory name and reads them twice: first for the comments, whose outcome
// is ignored, then for the load, which alone decides the result.
bool Load(tarnvm::CJaffaVM& vm, const std::vector<std::uint8_t>& bytes)
{
    tarnvm::CWriteFile writer;
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    vm.GetResumeManager().Store("<memory>input", writer, true);
    tarnvm::CResume resume;
    std::vector<std::string> comments;
    resume.ReadComments("<memory>input", "key", comments, vm.GetResumeManager());
    return resume.Load("<memory>input", vm, "key", vm.GetResumeManager());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built at the first input and kept. A state that loads stays in the machine for the next
    // input, so the comparison below takes its own `before` each time.
    static SMachine machine;
    // The splice reads three bytes of head: the form and a two-byte offset.
    if (size < 3 || size > (1 << 16))
        return 0;
    platform::CHeadlessUi::Instance().Reset();
    tarnvm::CJaffaVM& vm = *machine.vm;

    std::vector<std::uint8_t> bytes;
    if (data[0] & 1) {
        // Splice: the input's bytes over the seed from an offset it names,
        // the seed cut where the input says.
        bytes = machine.seed;
        // The offset is little-endian and may equal the seed's size, which appends. With a seed of
        // 1000 bytes, the bytes F4 03 give 1012 % 1001 = 11.
        const std::size_t at = (data[1] | data[2] << 8) % (bytes.size() + 1);
        data += 3;
        size -= 3;
        // Grows the image only when the input runs past the seed's end: 20 bytes at 990 of 1000
        // give 1010. Otherwise the seed's tail stays behind the spliced bytes.
        bytes.resize(std::max(bytes.size(), at + size));
        std::memcpy(bytes.data() + at, data, size);
    } else {
        bytes.assign(data + 1, data + size);
    }

    const std::vector<std::uint8_t> before = machine.PageImage();
    const std::int32_t ip = vm.GetCodeOffset();
    if (!Load(vm, bytes)) {
        // A failed load must leave both the pages and the code offset untouched.
        if (machine.PageImage() != before || vm.GetCodeOffset() != ip)
            std::abort();
        return 0;
    }
    tarnvm::CResume resume;
    // The save must come first, as the load reads what it stored under "<memory>again".
    if (!resume.Save("<memory>again", vm, "key", vm.GetResumeManager()) ||
        !resume.Load("<memory>again", vm, "key", vm.GetResumeManager()))
        std::abort();
    return 0;
}
