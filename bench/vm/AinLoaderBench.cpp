// Loading a large compiled script against zlib inflating the same stream:
// the loader's own work (chunk parsing, tables, maps, signatures) should cost
// little beside the inflate it cannot avoid.
#include "tools/ainasm/AinWriter.h"
#include "vm/tarnvm/AinFormat.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/Instructions.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Builds one large synthetic code file in memory and times two ways of expanding it. MakeFile
// fills a program image with random but repeatable code, strings and functions and has the writer
// turn it into bytes; File keeps those bytes for both benchmarks. LoadMerel runs the full loader
// on them, while InflateReference only hands the compressed part to zlib. Both leave the freeing
// of their result out of the time and report throughput against the same compressed size, so their
// rates compare directly.
constexpr int kFunctions = 20000;
constexpr int kStrings = 50000;
constexpr std::size_t kCodeBytes = 15 * 1024 * 1024;

tarnvm::SVariable Variable(const std::string& name, std::int32_t code)
{
    tarnvm::SVariable variable;
    variable.name = name;
    variable.type = tarnvm::CObjType(code);
    return variable;
}

// A program shaped like a game's: many functions of a few arguments and
// locals, many strings, and code made of real instructions.
std::vector<std::uint8_t> MakeFile()
{
    using namespace tarnvm;
    // The fixed seed makes each run build the same program, so timings from different runs can be
    // compared.
    std::mt19937 random(12345);
    ainasm::SAinImage image;
    SAinProgram& program = image.program;

    // Statement shapes a compiler emits, with the operands they usually
    // carry: local and global slots, nearby jumps, strings in order of use.
    auto& code = image.code;
    // The loop below may pass kCodeBytes by part of one statement. The longest, the library call,
    // takes 6 + 6 + 6 + 14 = 32 bytes, so 64 spare bytes rule out a reallocation.
    code.reserve(kCodeBytes + 64);
    // Writes a 16-bit opcode and then each operand as 32 bits, low byte first: an instruction with
    // one operand takes 6 bytes. Operands in braces are evaluated left to right, which keeps the
    // order of random draws fixed.
    const auto emit = [&code](EOpcode opcode, std::initializer_list<std::uint32_t> operands) {
        code.push_back(static_cast<std::uint8_t>(opcode));
        code.push_back(static_cast<std::uint8_t>(opcode >> 8));
        for (const std::uint32_t word : operands) {
            for (int shift = 0; shift < 32; shift += 8)
                code.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    };
    // Gives 0 to count - 1; count must not be zero.
    const auto pick = [&random](std::uint32_t count) { return static_cast<std::uint32_t>(random() % count); };
    std::uint32_t nextString = 0;
    while (code.size() < kCodeBytes) {
        const auto here = static_cast<std::uint32_t>(code.size());
        switch (pick(8)) {
        case 0:
            emit(PUSHLOCALPAGE, {});
            emit(PUSH, {pick(16)});
            emit(PUSH, {pick(100)});
            emit(ASSIGN, {});
            emit(POP, {});
            break;
        case 1:
            emit(PUSHGLOBALPAGE, {});
            emit(PUSH, {pick(2000)});
            emit(REF, {});
            emit(PUSH, {1});
            emit(PLUS, {});
            break;
        case 2:
            // Strings are used in order, and after number 49999 the index starts again at 0.
            emit(S_PUSH, {nextString++ % static_cast<std::uint32_t>(kStrings)});
            emit(PUSH, {pick(64)});
            emit(PUSH, {pick(4)});
            emit(CALLHLL, {pick(4), pick(40), 10});
            break;
        case 3:
            emit(PUSHLOCALPAGE, {});
            emit(PUSH, {pick(16)});
            emit(REF, {});
            // The target counts from the start of this 16-byte statement, so the jump always goes
            // forward, landing 24 to 223 bytes past its end.
            emit(JUMP_IF_ZERO, {here + 40 + pick(200)});
            break;
        case 4:
            emit(CALLFUNC, {pick(static_cast<std::uint32_t>(kFunctions))});
            emit(POP, {});
            break;
        case 5:
            emit(MSG_CALL, {nextString % 1000});
            break;
        case 6:
            // Read as IEEE 754 single-precision bits, the sixteen values run from 1.0 to 3.75: a
            // pick of 1 gives 1.125 and a pick of 8 gives 2.0.
            emit(F_PUSH, {0x3F800000u + (pick(16)) * 0x00100000u});
            emit(F_MUL, {});
            break;
        default:
            emit(RETURN, {});
            emit(FUNC_END_MARK, {pick(static_cast<std::uint32_t>(kFunctions))});
            break;
        }
    }

    for (int i = 0; i < kStrings; ++i)
        program.AddString("string number " + std::to_string(i) + " of the game's text");
    for (int i = 0; i < kFunctions; ++i) {
        SFunction function;
        // Ten methods share each prefix: function 12345 becomes "Scene1234@Method5".
        function.name = "Scene" + std::to_string(i / 10) + "@Method" + std::to_string(i % 10);
        // Addresses are spread evenly, 786 bytes apart, so the last one, 19999 * 786 = 15719214,
        // still lies inside the code.
        function.address = static_cast<std::int32_t>(static_cast<std::size_t>(i) * (kCodeBytes / kFunctions));
        function.returnType = CObjType(typecode::Int);
        function.variables = {Variable("count", typecode::Int), Variable("ratio", typecode::Float),
                              Variable("name", typecode::String), Variable("index", typecode::Int),
                              Variable("local", typecode::Int)};
        // Arguments come first in variables: count, ratio and name are the three arguments, index
        // and local the remaining locals.
        function.argumentCount = 3;
        function.variableCount = static_cast<std::int32_t>(function.variables.size());
        function.number = i;
        program.functions.push_back(std::move(function));
    }
    program.mainFunction = 0;
    for (const std::uint32_t tag : {ainformat::kVersion, ainformat::kCode, ainformat::kFunctions,
                                    ainformat::kStrings, ainformat::kMain})
        image.chunks.push_back({tag, false, {}, tag == ainformat::kVersion ? ainformat::kFormatVersion : 0});
    return ainasm::CAinWriter::WriteFile(image);
}

const std::vector<std::uint8_t>& File()
{
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> bytes = MakeFile();
        std::int32_t expanded = 0;
        // The expanded size is read from offset 8 of the file, and the zlib stream starts at
        // offset 16. InflateReference relies on the same two offsets.
        std::memcpy(&expanded, bytes.data() + 8, 4);
        std::fprintf(stderr, "code file: %zu bytes, %d bytes expanded\n", bytes.size(), expanded);
        return bytes;
    }();
    return file;
}

void LoadMerel(benchmark::State& state)
{
    const auto& file = File();
    for (auto _ : state) {
        // Each iteration fills a new program, so no load profits from tables an earlier one has
        // already grown.
        auto program = std::make_unique<tarnvm::CAinFile>();
        tarnvm::CAinLoader loader(*program, "code.ain");
        if (!loader.Load(file.data(), file.size()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(program->Functions().data());
        // Loading is measured, not the program's end.
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void InflateReference(benchmark::State& state)
{
    const auto& file = File();
    std::int32_t expanded = 0;
    std::memcpy(&expanded, file.data() + 8, 4);
    for (auto _ : state) {
        // Like any reader of the file, it needs a buffer for the expanded
        // bytes; it takes one without clearing it.
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[static_cast<std::size_t>(expanded)]);
        // uncompress takes the room in the buffer through size and writes back the number of bytes
        // produced, so it is set anew for each call.
        uLongf size = static_cast<uLongf>(expanded);
        if (uncompress(out.get(), &size, file.data() + 16, static_cast<uLong>(file.size() - 16)) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.get());
        // The buffer is freed off the clock, just as LoadMerel drops its program.
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

} // namespace

BENCHMARK(LoadMerel)->Name("LoadCodeFile/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(InflateReference)->Name("LoadCodeFile/reference")->Unit(benchmark::kMillisecond);
