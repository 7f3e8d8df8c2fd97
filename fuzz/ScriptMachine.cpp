// Runs arbitrary bytes as script code: the main function, the global
// constructor, a struct's constructor, a method and plain functions of
// several kinds all start at the first byte, with globals and locals of every
// kind to work on, and delegate types whose calls may meet any of them.
// Whatever the bytes, the machine reports and stops; it never reads or
// writes outside the code, the operand stack, the call stacks or a page.
//
// Code that cannot loop or call runs straight to its end, so it runs back
// to back as the machine normally does. Other code could loop for ever, so
// it runs an instruction at a time under a trace callback that stops the
// machine after a fixed number of instructions, or, when its first byte is
// odd, back to back with the callback told only of the offsets where that
// byte appears again, as a debugger's breakpoints narrow it; such a run
// pumps messages every so many instructions, and the pump ends it.
//
// Besides "system", the code may call "Math" (whose one-float functions run
// in place) and a library of plain words served by its entry and by word
// entries alike, one of whose functions shows the machine's error box.
#include "fuzz/FuzzFolder.h"
#include "platform/Headless.h"
#include "tests/support/FakeMainSystem.h"
#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/JaffaVM.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kProgram = R"(
    version 12
    main "main"
    code {
        message_body: RETURN
        rate_body: F_PUSH 1.0
            RETURN
        color_body: RETURN
        start:
    }
    strings { "text", "%d/%s", "%*.*f" }
    structs { "S" ctor "S@0" { int x, string s, array<int> list } }
    functions {
        "main" void () at start { int i, string s, struct S o, ref int r, void, array<string> a },
        "message" void (int number, int count, string text) at message_body,
        "message::detail::GetMessageSpeedRate" float () at rate_body,
        "message::detail::GetReadMessageTextColor" void (ref int r, void, ref int g, void, ref int b, void) at color_body,
        "f" int (int a, string s, ref int r, void) at start,
        "S@0" void () at start,
        "S@m" float (float v) at start { string local },
        "nested" void () at start parentpage,
        "0" void () at start,
        "g" string (string s) at start,
        "h" int (int n) at start,
        "k" void () at start,
    }
    delegates { "D" int (int n), "T" string (string s) }
    globals { int a, float b, string c, struct S d, array<int> e, ref int f, void, ref string g, delegate D dd,
              delegate T tt }
    libraries { "system", "Math", "VSFile" { int Sum(int a, float b, bool c), void Keep(int n), int Broken(int n),
                                             void Refuse(), float Half(float f) } }
)";

// The words library: the entry reads argument records, the word entry the
// words, and both answer alike.
namespace wordlibrary {

std::int32_t g_kept = 0;

std::int32_t Answer(unsigned function, const std::int32_t* words, std::int32_t& result)
{
    switch (function) {
    case 0:
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[0]) + (words[2] != 0 ? 1u : 0u));
        return tarnvm::typecode::Int;
    case 1:
        g_kept = words[0];
        return tarnvm::typecode::Slot;
    case 3:
        if (tarnvm::CJaffaVM* vm = tarnvm::GetCurrentVM())
            vm->GetErrorMsgBox().Show("refused");
        return tarnvm::typecode::Slot;
    case 4:
        result = words[0];
        return tarnvm::typecode::Float;
    default:
        return tarnvm::typecode::None;
    }
}

tarnvm::CHLLValue* Dispatch(tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    const std::int32_t words[] = {a[0].value, a[1].value, a[2].value};
    std::int32_t word = 0;
    const std::int32_t type = Answer(function, words, word);
    result->SetInvalid();
    if (type == tarnvm::typecode::Slot)
        result->SetVoid();
    else if (type == tarnvm::typecode::Int)
        result->SetInt(word);
    else if (type == tarnvm::typecode::Float)
        result->SetFloat(std::bit_cast<float>(word));
    return result;
}

constexpr unsigned kNumbers[] = {0, 1, 2, 3, 4};
std::int32_t Words(const void* bound, const std::int32_t* words, std::int32_t& result)
{
    return Answer(*static_cast<const unsigned*>(bound), words, result);
}
tarnvm::SHLLWordCall Lookup(std::size_t number, const tarnvm::SLibraryFunction&)
{
    return number < std::size(kNumbers) ? tarnvm::SHLLWordCall{Words, &kNumbers[number]} : tarnvm::SHLLWordCall{};
}

} // namespace wordlibrary

constexpr int kStepBudget = 20000;

const ainasm::SAinImage& Tables()
{
    static const ainasm::SAinImage image = [] {
        ainasm::SAinImage made;
        ainasm::CAssembler assembler;
        if (!assembler.Assemble(kProgram, made))
            std::abort();
        return made;
    }();
    return image;
}

std::uint32_t Load32(const std::uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

enum class ERun { Straight, Stepped, Skipped };

// How code at address base runs. Every byte offset is read as if an
// instruction started there, which can only find more than the machine
// will meet. Code that jumps only forward and never calls, switches or
// loops over a delegate runs to its end, back to back as the machine
// normally runs. Code that asks the system library to sleep is skipped: the
// machine sleeps as long as it is told.
ERun HowToRun(const std::uint8_t* data, std::size_t size, std::size_t base)
{
    constexpr std::uint32_t kSystemLibrary = 0;
    constexpr std::uint32_t kSleep = 13;
    ERun run = ERun::Straight;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        const unsigned opcode = data[i] | data[i + 1] << 8;
        const bool operands = i + 10 <= size;
        if (opcode == tarnvm::CALLHLL && operands && Load32(data + i + 2) == kSystemLibrary &&
            Load32(data + i + 6) == kSleep)
            return ERun::Skipped;
        if (opcode == tarnvm::JUMP || opcode == tarnvm::JUMP_IF_ZERO || opcode == tarnvm::JUMP_IF_NONZERO) {
            if (i + 6 > size || Load32(data + i + 2) <= base + i)
                run = ERun::Stepped;
        } else if (opcode == tarnvm::CALLFUNC || opcode == tarnvm::CALLMETHOD || opcode == tarnvm::NEW ||
                   opcode == tarnvm::CMD_SWITCH || opcode == tarnvm::STRSWITCH || opcode == tarnvm::DG_CALL) {
            run = ERun::Stepped;
        }
    }
    return run;
}

// Where the hook of a narrowed run is told of: wherever the input's first
// byte appears again, as many breakpoints as a debugger might set.
std::vector<int> MarkedOffsets(const std::uint8_t* data, std::size_t size, std::size_t base)
{
    constexpr std::size_t kMostMarks = 64;
    std::vector<int> offsets;
    for (std::size_t i = 1; i < size && offsets.size() < kMostMarks; ++i) {
        if (data[i] == data[0])
            offsets.push_back(static_cast<int>(base + i));
    }
    return offsets;
}

// Stops the machine once it has run its share.
class CBudget : public IVMTraceCallback {
public:
    explicit CBudget(tarnvm::CJaffaVM& vm) : m_vm(vm) {}
    bool OnStep(int) override
    {
        if (++m_steps >= kStepBudget) {
            m_vm.StopExecution();
            m_vm.SetRunning(false);
        }
        return true;
    }

private:
    tarnvm::CJaffaVM& m_vm;
    int m_steps = 0;
};

class CNoSetUp : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = hllbinder::RegisterHLLLibrary("VSFile", wordlibrary::Dispatch) &&
                                   hllbinder::RegisterHLLWordEntries("VSFile", wordlibrary::Lookup);
    if (!registered)
        std::abort();
    ainasm::SAinImage image = Tables();
    const std::size_t base = image.code.size();
    const ERun run = HowToRun(data, size, base);
    if (run == ERun::Skipped)
        return -1;
    image.code.insert(image.code.end(), data, data + size);
    fuzzsupport::WriteInput("code.ain", ainasm::CAinWriter::WriteFile(image));

    platform::CHeadlessUi::Instance().Reset();
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.pumpsBeforeQuit = 0;
    CNoSetUp setUp;
    auto* vm = new tarnvm::CJaffaVM(nullptr);
    CBudget budget(*vm);
    const bool narrowed = run == ERun::Stepped && (data[0] & 1) != 0;
    if (run == ERun::Stepped)
        vm->SetTraceCallback(&budget);
    if (vm->Initialize(&mainSystem, &setUp)) {
        if (narrowed)
            vm->TraceOnlyAt(MarkedOffsets(data, size, base));
        vm->Run();
    }
    vm->Release();
    return 0;
}
