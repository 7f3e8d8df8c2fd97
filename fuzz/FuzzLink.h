#pragma once

// What the targets that talk over the debug link share: their inputs'
// words, and the link's answer mappings kept apart from other runs.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzsupport {

// The 32-bit word at `bytes`, in the machine's order.
inline std::uint32_t Word(const std::uint8_t* bytes)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The answer mappings have fixed names: this run keeps its own.
inline void KeepOwnObjectScope()
{
    setenv("MEREL_OBJECT_SCOPE", ("fuzz-" + std::to_string(::getpid())).c_str(), 1);
}

} // namespace fuzzsupport
