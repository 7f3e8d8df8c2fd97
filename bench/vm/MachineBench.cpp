// The script machine against Lua 5.4 on the same programs: recursive
// calls (fib 30), a counting loop of 10^8 steps, 100,000 string
// concatenations, a million method calls on one object and a million calls
// of a delegate with two entries. Each case runs the whole program once per iteration;
// loading and compiling stay outside the timing. Fib30Interpreter and
// MethodCall1e6Interpreter measure the first and the fourth against the
// fastest interpreter we know, LuaJIT's with its compiler off.
#include "bench/vm/LuaJitReference.h"
#include "bench/vm/ScriptFolder.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "vm/tarnvm/JaffaVM.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <string>

namespace {

// Every program leaves its answer in global 0.
std::string Program(std::string_view code, std::string_view functions, std::string_view mainLocals = "",
                    std::string_view tables = "globals { int result }")
{
    // The views in program point at the caller's text, so the finished std::string has to be built
    // before this function returns.
    testsupport::SScriptProgram program;
    program.code = code;
    program.functions = functions;
    program.tables = tables;
    program.mainLocals = mainLocals;
    return testsupport::ScriptProgram(program);
}

// main pushes the address of global 0 (page, then slot) before calling fib with 30, so the
// returned value lies on top of its target when ASSIGN stores it; POP then drops the value ASSIGN
// leaves behind. The code of fib follows main's RETURN, so it is reached only through CALLFUNC.
const std::string kFib = Program(std::string(R"(
    main:
        PUSHGLOBALPAGE PUSH 0
        PUSH 30 CALLFUNC "fib"
        ASSIGN POP
        RETURN
)") + std::string(testsupport::kFibCode),
                                 testsupport::kFibFunction);

// One pass is a compare, a conditional jump, an INC and a jump back, all on local slot 0. Nothing
// sets i before the loop, so the program counts on locals starting at zero. The final 100000000
// fits a 32-bit int, whose largest value is 2147483647.
const std::string kCount = Program(R"(
    main:
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 100000000 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        RETURN
)",
                                   "", "int i");

// s += "abc" a hundred times, then s = "", and so on; global 0 counts the
// rounds.
const std::string kConcat = Program(R"(
    main:
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 100000 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 2 REF S_PUSH "abc" S_ADD POP
        PUSHLOCALPAGE PUSH 1 INC
        PUSHLOCALPAGE PUSH 1 REF PUSH 100 LT JUMP_IF_NONZERO next
        PUSHLOCALPAGE PUSH 2 REF S_PUSH "" S_ASSIGN DeletePage
        PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 INC
    next:
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        RETURN
)",
                                    "", "int i, int j, string s");

// sum = object.add(i) a million times; the method reads a member.
const std::string kMethod = Program(R"(
    main:
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 1 REF PUSH 4 PUSHLOCALPAGE PUSH 0 REF CALLMETHOD 1 ASSIGN POP
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE PUSH 1 REF ASSIGN POP
        RETURN
    add:
        PUSHSTRUCTPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF PLUS RETURN
)",
                                    R"("S@add" int (int n) at add,)", "int i, int sum",
                                    R"(structs { "S" { int x } } globals { int result, struct S object })");

// A delegate of two entries (n + 1, then n + 2) called a million times;
// the call's value is the last entry's.
const std::string kDelegate = Program(R"(
    main:
        PUSHGLOBALPAGE PUSH 1 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
        PUSHGLOBALPAGE PUSH 1 REF PUSH -1 PUSH 5 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 0 REF DG_CALLBEGIN "Hook"
    call:
        DG_CALL "Hook" call_end
        JUMP call
    call_end:
        ASSIGN POP
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE PUSH 1 REF ASSIGN POP
        RETURN
    first:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1 PLUS RETURN
    second:
        PUSHLOCALPAGE PUSH 0 REF PUSH 2 PLUS RETURN
)",
                                      R"("first" int (int n) at first, "second" int (int n) at second,)",
                                      "int i, int sum",
                                      R"(delegates { "Hook" int (int n) } globals { int result, delegate Hook d })");

// Run by both RunLua and the LuaJIT reference, so the text has to stay within the Lua that both
// accept.
const char kLuaFib[] = R"(
    local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
    return fib(30)
)";

// A while loop rather than a numeric for: the test, the addition and the jump back are steps of
// the program, as they are in kCount, instead of being folded into one loop instruction.
const char kLuaCount[] = R"(
    local i = 0
    while i < 100000000 do i = i + 1 end
    return i
)";

// Follows kConcat step by step. The string grows to 100 * 3 = 300 bytes before it is emptied, so
// the cost of one concatenation stays bounded, and 100000 / 100 gives 1000 resets. Changing either
// number here means changing it in kConcat and in the expected answer too.
const char kLuaConcat[] = R"(
    local i, j, s, resets = 0, 0, "", 0
    while i < 100000 do
        s = s .. "abc"
        j = j + 1
        if j >= 100 then s = ""; j = 0; resets = resets + 1 end
        i = i + 1
    end
    return resets
)";

// self.x is 0, so each call returns its argument, and sum ends as the last i, 999999. The member
// read still has to happen on every call, as in kMethod's add. This text also runs under LuaJIT.
const char kLuaMethod[] = R"(
    local object = {x = 0}
    function object:add(n) return self.x + n end
    local i, sum = 0, 0
    while i < 1000000 do
        sum = object:add(i)
        i = i + 1
    end
    return sum
)";

// The inner loop calls both entries and keeps only the last value: for i = 0 they give 1 and then
// 2, and sum becomes 2. That matches the delegate call in kDelegate, where the last entry's value
// is the one assigned.
const char kLuaDelegate[] = R"(
    local delegate = {function(n) return n + 1 end, function(n) return n + 2 end}
    local i, sum = 0, 0
    while i < 1000000 do
        local value
        for k = 1, #delegate do value = delegate[k](i) end
        sum = value
        i = i + 1
    end
    return sum
)";

// Compiles the source once, then calls the compiled chunk in every iteration and compares its
// integer result with expected, so a chunk that fails or computes something else cannot pass as a
// fast run.
void RunLua(benchmark::State& state, const char* source, lua_Integer expected)
{
    // One Lua state serves all iterations, so garbage left by one run may be collected during a
    // later one and is then part of the timing.
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, source) != LUA_OK) {
        // The message belongs to the Lua state, so it is handed over before lua_close frees it.
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        // lua_pcall consumes the function it calls. Calling a copy keeps the compiled chunk at the
        // bottom of the stack for the next iteration.
        lua_pushvalue(lua, -1);
        // On failure the value on top is the error object; the status is tested first, so it is
        // never compared with expected.
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK || lua_tointeger(lua, -1) != expected) {
            state.SkipWithError("the Lua chunk did not give the expected answer");
            break;
        }
        // Drops the result, leaving only the chunk. Without this the stack would grow by one value
        // per iteration.
        lua_pop(lua, 1);
    }
    lua_close(lua);
}

// Both sides of a case are given the same expected answer. fib(30) is 832040.
void BM_Fib_Merel(benchmark::State& state) { benchvm::RunScript(state, kFib, 832040); }
void BM_Fib_Lua(benchmark::State& state) { RunLua(state, kLuaFib, 832040); }
void BM_Count_Merel(benchmark::State& state) { benchvm::RunScript(state, kCount, 100000000); }
void BM_Count_Lua(benchmark::State& state) { RunLua(state, kLuaCount, 100000000); }
void BM_Concat_Merel(benchmark::State& state) { benchvm::RunScript(state, kConcat, 1000); }
void BM_Concat_Lua(benchmark::State& state) { RunLua(state, kLuaConcat, 1000); }

// The script's object is never written, so add returns 0 + i, and the last i is 999999.
void BM_Method_Merel(benchmark::State& state) { benchvm::RunScript(state, kMethod, 999999); }
void BM_Method_Lua(benchmark::State& state) { RunLua(state, kLuaMethod, 999999); }
// The last call passes 999999 and the second entry adds 2, hence 1000001; an answer of 1000000
// would mean that the first entry's value was kept.
void BM_Delegate_Merel(benchmark::State& state) { benchvm::RunScript(state, kDelegate, 1000001); }
void BM_Delegate_Lua(benchmark::State& state) { RunLua(state, kLuaDelegate, 1000001); }
void BM_Fib_LuaJit(benchmark::State& state) { benchvm::RunLuaJitInterpreter(state, kLuaFib, 832040); }
void BM_Method_LuaJit(benchmark::State& state) { benchvm::RunLuaJitInterpreter(state, kLuaMethod, 999999); }

// The two sides of a case share the name before the slash, and the part after it tells them apart.
BENCHMARK(BM_Fib_Merel)->Name("Fib30/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib_Lua)->Name("Fib30/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count_Merel)->Name("Count1e8/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count_Lua)->Name("Count1e8/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_Merel)->Name("Concat1e5/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_Lua)->Name("Concat1e5/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method_Merel)->Name("MethodCall1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method_Lua)->Name("MethodCall1e6/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delegate_Merel)->Name("DelegateCall1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delegate_Lua)->Name("DelegateCall1e6/reference")->Unit(benchmark::kMillisecond);
// The same function as Fib30/merel, registered a second time so that the LuaJIT case has a partner
// under its own name.
BENCHMARK(BM_Fib_Merel)->Name("Fib30Interpreter/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib_LuaJit)->Name("Fib30Interpreter/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method_Merel)->Name("MethodCall1e6Interpreter/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method_LuaJit)->Name("MethodCall1e6Interpreter/reference")->Unit(benchmark::kMillisecond);

} // namespace
