#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace benchvm {

// Times whole runs of the Lua chunk on LuaJIT's interpreter, its compiler
// switched off; the chunk must return `expected`. The run is skipped where
// LuaJIT is not installed.
void RunLuaJitInterpreter(benchmark::State& state, const char* source, std::int64_t expected);

} // namespace benchvm
