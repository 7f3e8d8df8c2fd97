// The "Array" library's sorts against the standard library's on the same
// ints: QuickSort of a million against std::sort, StableSort of 5,000
// against std::stable_sort, and QuickSortBy of 100,000 with a script
// comparator against Lua's table.sort with a Lua comparator (comparisons per
// second). Each iteration sorts a fresh copy of the same shuffled values.
#include "bench/vm/ScriptFolder.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "vm/tarnvm/ArrayLibrary.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/JaffaVM.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tarnvm::CHLLArg;
using tarnvm::CHLLValue;
namespace typecode = tarnvm::typecode;

// Sorts shuffled ints through the library's dispatch function and through the reference sorts,
// restoring the unsorted values off the clock before each run. CIntArray holds the values in an
// array page and puts that page in front of the arguments of each library call. SortLibrary
// supplies a page table of its own for the plain sorts, while the comparator case starts a whole
// script machine and uses the machine's table. The comparator cases also count their comparisons,
// in a script global on one side and in a Lua local on the other.
constexpr unsigned kStableSort = 31;
constexpr unsigned kQuickSort = 33;
constexpr unsigned kQuickSortBy = 34;

// Values are raw 32-bit generator output, so negative numbers and duplicates can occur. The fixed
// seed gives both sides of a comparison the same input.
std::vector<int> Shuffled(int count)
{
    std::mt19937 random(12345);
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int& value : values)
        value = static_cast<int>(random());
    return values;
}

// An int array page holding the values, in a table published as the
// machine publishes its own.
class CIntArray {
public:
    // Only a reference to the table is kept, so the table must outlive every use of the array. The
    // page is looked up by its number each time instead of holding a pointer to it.
    explicit CIntArray(tarnvm::CPageTable& table, const std::vector<int>& values)
        : m_table(table), m_page(table.NewArrayPage(typecode::Int, -1, 0)), m_values(values)
    {
        m_table.GetArrayPage(m_page)->Alloc(static_cast<int>(values.size()));
        Refill();
    }
    // Overwrites the whole page, undoing the last sort. It relies on the page still having the
    // size given by Alloc.
    void Refill()
    {
        std::memcpy(m_table.GetArrayPage(m_page)->GetIntPtr(0), m_values.data(), m_values.size() * sizeof(int));
    }
    bool IsSorted() const
    {
        const int* first = m_table.GetArrayPage(m_page)->GetIntPtr(0);
        return std::is_sorted(first, first + m_values.size());
    }
    // The array becomes argument 0 and the caller's arguments follow it, so QuickSortBy receives
    // the page and then the comparator. The vector is taken by value, so the insertion never
    // touches the caller's own.
    void Sort(unsigned function, std::vector<CHLLArg> arguments = {})
    {
        arguments.insert(arguments.begin(), CHLLArg{typecode::RefArray, 0, m_page, 0});
        CHLLValue result;
        tarnvm::ArrayDispatch(&result, function, &arguments);
        result.Release();
    }

private:
    tarnvm::CPageTable& m_table;
    std::int32_t m_page;
    std::vector<int> m_values;
};

void SortLibrary(benchmark::State& state, unsigned function, int count)
{
    tarnvm::CPageTable table;
    tarnvm::CPageTable* previous = tarnvm::CPageTable::GetPublished();
    // The dispatch call is given a page number but no table, so this table is published before the
    // first sort. The earlier one is put back at the end, before the local table is destroyed.
    tarnvm::CPageTable::Publish(&table);
    CIntArray array(table, Shuffled(count));
    for (auto _ : state) {
        state.PauseTiming();
        array.Refill();
        state.ResumeTiming();
        array.Sort(function);
    }
    // Checks the outcome of the last iteration, since each refill overwrites the one before.
    if (!array.IsSorted())
        state.SkipWithError("not sorted");
    tarnvm::CPageTable::Publish(previous);
}

// The sort comes in as a callable because a function template such as std::sort cannot be passed
// without naming its types; the callers wrap it in a generic lambda.
template <class TSort>
void SortStandard(benchmark::State& state, int count, TSort sort)
{
    const std::vector<int> values = Shuffled(count);
    std::vector<int> copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy = values;
        state.ResumeTiming();
        sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

constexpr int kQuickCount = 1000000;
constexpr int kStableCount = 5000;
constexpr int kByCount = 100000;

void QuickSort_merel(benchmark::State& state)
{
    SortLibrary(state, kQuickSort, kQuickCount);
}
void QuickSort_reference(benchmark::State& state)
{
    SortStandard(state, kQuickCount, [](auto first, auto last) { std::sort(first, last); });
}
void StableSort_merel(benchmark::State& state)
{
    SortLibrary(state, kStableSort, kStableCount);
}
void StableSort_reference(benchmark::State& state)
{
    SortStandard(state, kStableCount, [](auto first, auto last) { std::stable_sort(first, last); });
}

// The comparator counts its calls in global 0. Functions are numbered from
// 4 after main and the message functions.
constexpr std::int32_t kLess = 4;
// main returns at once; the program is there for less, which adds one to the global and then
// returns whether local 0, its argument a, is below local 1, its argument b.
const std::string kComparator = [] {
    testsupport::SScriptProgram program;
    program.code = R"(
        main: RETURN
        less:
            PUSHGLOBALPAGE PUSH 0 INC
            PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    )";
    program.functions = R"("less" bool (int a, int b) at less,)";
    program.tables = "globals { int comparisons }";
    return testsupport::ScriptProgram(program);
}();

void QuickSortBy_merel(benchmark::State& state)
{
    benchvm::CScriptFolder folder(kComparator);
    if (!folder.Error().empty()) {
        state.SkipWithError(folder.Error().c_str());
        return;
    }
    testsupport::CFakeMainSystem mainSystem;
    benchvm::CNoSetUp setUp;
    auto* vm = new tarnvm::CJaffaVM(nullptr);
    // From here on each way out must release the machine, as nothing owns it but this raw pointer.
    if (!vm->Initialize(&mainSystem, &setUp)) {
        vm->Release();
        state.SkipWithError("the machine did not start");
        return;
    }
    tarnvm::CPageTable& table = vm->GetPageTable();
    CIntArray array(table, Shuffled(kByCount));
    for (auto _ : state) {
        state.PauseTiming();
        array.Refill();
        state.ResumeTiming();
        // The comparator is passed as a method value carrying its function number, kLess.
        array.Sort(kQuickSortBy, {CHLLArg{typecode::Method, kLess, -1, 0}});
    }
    // The global is not reset between iterations, so it holds the total of the whole run; kIsRate
    // divides that by the measured time.
    std::int32_t comparisons = 0;
    table.GetSlot(table.GetGlobalPageNumber(), 0, comparisons);
    state.counters["comparisons"] = benchmark::Counter(comparisons, benchmark::Counter::kIsRate);
    if (!array.IsSorted())
        state.SkipWithError("not sorted");
    // The array is still in scope here, but its destructor does not touch the table. One that
    // freed the page would have to run before this release.
    vm->Release();
}

// The table to sort arrives as the chunk's vararg. The count starts at zero on each call, so the
// caller has to add up the returned values.
const char kLuaSort[] = R"(
    local values = ...
    local comparisons = 0
    local function less(a, b)
        comparisons = comparisons + 1
        return a < b
    end
    table.sort(values, less)
    return comparisons
)";

void QuickSortBy_reference(benchmark::State& state)
{
    const std::vector<int> values = Shuffled(kByCount);
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    // On success the compiled chunk stays on top of the stack for the whole run; on failure an
    // error message lies there instead.
    if (luaL_loadstring(lua, kLuaSort) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    lua_Integer comparisons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // lua_pcall consumes the function it calls, so a copy of the chunk is pushed for each run.
        lua_pushvalue(lua, -1);
        // A fresh table is filled off the clock, with its array part sized in advance. Lua counts
        // from 1, so values[0] goes to index 1.
        lua_createtable(lua, kByCount, 0);
        for (int i = 0; i < kByCount; ++i) {
            lua_pushinteger(lua, values[static_cast<std::size_t>(i)]);
            lua_rawseti(lua, -2, i + 1);
        }
        state.ResumeTiming();
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        comparisons += lua_tointeger(lua, -1);
        // Popping the result brings the chunk back to the top, where the next iteration's
        // lua_pushvalue expects it.
        lua_pop(lua, 1);
    }
    state.counters["comparisons"] = benchmark::Counter(static_cast<double>(comparisons), benchmark::Counter::kIsRate);
    lua_close(lua);
}

BENCHMARK(QuickSort_merel)->Name("QuickSort1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSort_reference)->Name("QuickSort1e6/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(StableSort_merel)->Name("StableSort5000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(StableSort_reference)->Name("StableSort5000/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(QuickSortBy_merel)->Name("QuickSortBy1e5/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSortBy_reference)->Name("QuickSortBy1e5/reference")->Unit(benchmark::kMillisecond);

} // namespace
