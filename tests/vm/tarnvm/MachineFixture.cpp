/*
 * Converts test text and floats into the forms that script programs and machine reports use.
 */
#include "tests/vm/tarnvm/MachineFixture.h"

#include "platform/TextCodec.h"

#include <bit>
#include <cstdio>

namespace vmtest {

std::string Cp932(std::string_view utf8)
{
    return platform::Utf8ToCp932(std::string(utf8));
}

std::string FloatPush(float value)
{
    char text[32];
    // For 1.0f this gives "F_PUSH 0x3F800000 "; the trailing blank lets more code follow.
    std::snprintf(text, sizeof text, "F_PUSH 0x%08X ", std::bit_cast<std::uint32_t>(value));
    return text;
}

std::int32_t Bits(float value)
{
    return std::bit_cast<std::int32_t>(value);
}

} // namespace vmtest
