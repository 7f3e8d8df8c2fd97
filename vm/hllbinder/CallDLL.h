#pragma once

#include <cstdint>

namespace hllbinder {

// One argument of a call into a shared object, in the form the C calling
// convention needs: ints and bools as 32-bit ints, floats as floats (they
// travel in floating-point registers), interfaces and slot addresses as
// full-width pointers.
struct SDllArgument {
    enum class EKind : std::uint8_t { Int, Float, Pointer };

    EKind kind = EKind::Int;
    union {
        std::int32_t i;
        float f;
        void* p;
    };

    SDllArgument() : i(0) {}
    static SDllArgument Int(std::int32_t value)
    {
        SDllArgument argument;
        argument.i = value;
        return argument;
    }
    static SDllArgument Float(float value)
    {
        SDllArgument argument;
        argument.kind = EKind::Float;
        argument.f = value;
        return argument;
    }
    static SDllArgument Pointer(void* value)
    {
        SDllArgument argument;
        argument.kind = EKind::Pointer;
        argument.p = value;
        return argument;
    }
};

// Calls an export of a script library's shared object with an argument list
// known only at run time.
class CCallDLL {
public:
    static constexpr int kMaxArguments = 26;

    // Return types 0 (nothing; the result is 0), 10, 12 and 47 (an int; a
    // bool as 0 or 1) and 11 (a float, given as its bit pattern). Any other
    // return type, or a count outside 0 to 26, is reported and nothing is
    // called; the result is 0 then.
    static std::int32_t DynaCall(const SDllArgument* arguments, int count, void* procedure, std::int32_t returnType);
};

} // namespace hllbinder
