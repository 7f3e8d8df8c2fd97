#pragma once

#include "parts/core/GUIEngine.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// A row of plain values and no result written once, as a function of the
// main scene and its typed arguments (int, float, bool), and called both
// ways: as the row's handler, from the argument records the entry makes,
// and as the row's own word entry, straight from the script's words. The
// library hands a row its word entry only for declarations of exactly the
// row's types, so a word reads as its record would.
namespace partsengine::script {

// A value of the given type from its argument record.
template <class T>
T ArgumentAs(const tarnvm::CHLLArg& argument)
{
    if constexpr (std::is_same_v<T, bool>)
        return argument.GetBool();
    else if constexpr (std::is_same_v<T, float>)
        return argument.GetFloat();
    else
        return argument.GetInt();
}

template <class T>
T FromWord(std::int32_t word)
{
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(word);
    else if constexpr (std::is_same_v<T, bool>)
        return word != 0;
    else
        return word;
}

template <auto Function>
struct TPlainRow;

template <class... Args, void (*Function)(CGUIScene&, Args...)>
struct TPlainRow<Function> {
    // The library is registered only while an engine exists.
    static void Records(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments)
    {
        [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
            Function(GetGUIEngine()->GetMainScene(), ArgumentAs<Args>(arguments[kIndex])...);
        }(std::index_sequence_for<Args...>());
        result.SetVoid();
    }
    // The entry's answers: the invalid result without an engine, no result
    // otherwise. The engine is looked up once, here, for the test and the
    // call: a script may make this call a million times a second.
    static std::int32_t Words(const void*, const std::int32_t* words, std::int32_t&)
    {
        CGUIEngine* engine = GetGUIEngine();
        if (!engine)
            return tarnvm::typecode::None;
        [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
            Function(engine->GetMainScene(), FromWord<Args>(words[kIndex])...);
        }(std::index_sequence_for<Args...>());
        return tarnvm::typecode::Slot;
    }
};

} // namespace partsengine::script
