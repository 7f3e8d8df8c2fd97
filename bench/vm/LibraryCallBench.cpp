// One million library calls of a one-argument maths function: the script
// machine's CALLHLL of "Math" Sqrt against Lua 5.4 calling its C function
// math.sqrt, both in the same kind of counting loop. The counter per_call
// is the time of the whole loop divided by the calls (goal: 50 ns or less).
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

constexpr int kCalls = 1000000;

std::string CallLoop()
{
    testsupport::SScriptProgram program;
    program.code = R"(
    main:
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
        F_PUSH 2.0 CALLHLL "Math" "Sqrt" void POP
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        RETURN
)";
    program.mainLocals = "int i";
    program.libraries = R"("system", "Math")";
    program.tables = "globals { int calls }";
    return testsupport::ScriptProgram(program);
}

const char kLuaCallLoop[] = R"(
    local sqrt, i = math.sqrt, 0
    while i < 1000000 do
        sqrt(2.0)
        i = i + 1
    end
    return i
)";

void ReportPerCall(benchmark::State& state)
{
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCalls,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LibraryCall_Merel(benchmark::State& state)
{
    benchvm::RunScript(state, CallLoop(), kCalls);
    ReportPerCall(state);
}

void BM_LibraryCall_Lua(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, kLuaCallLoop) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        lua_pushvalue(lua, -1);
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK || lua_tointeger(lua, -1) != kCalls) {
            state.SkipWithError("the Lua chunk did not make every call");
            break;
        }
        lua_pop(lua, 1);
    }
    lua_close(lua);
    ReportPerCall(state);
}

BENCHMARK(BM_LibraryCall_Merel)->Name("MathCall1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryCall_Lua)->Name("MathCall1e6/reference")->Unit(benchmark::kMillisecond);

} // namespace
