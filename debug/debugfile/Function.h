#pragma once

#include "foundation/host/DebugServices.h"

#include <cstdint>
#include <string>

namespace debugfile {

// A function or method of the debug information. The text and the value
// are the compiler's and handed on as they were read.
class CFunction final : public IDebugFileFunction {
public:
    const char* GetName() override { return name.c_str(); }
    const char* GetSignature() override { return signature.c_str(); }
    const char* GetText() override { return text.c_str(); }
    int GetValue() override { return value; }

    std::string name;
    std::string signature;
    std::string text;
    std::int32_t value = 0;
};

} // namespace debugfile
