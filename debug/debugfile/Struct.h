/*
 * Holds one struct record with its methods and hands them out through IDebugFileStruct.
 */
#pragma once

#include "debug/debugfile/Function.h"

#include <cstdint>
#include <string>
#include <vector>

namespace debugfile {

class CStruct final : public IDebugFileStruct {
public:
    const char* GetName() override { return name.c_str(); }
    const char* GetText() override { return text.c_str(); }
    int GetValue() override { return value; }
    int GetMethodCount() override { return static_cast<int>(methods.size()); }
    IDebugFileFunction* GetMethod(int index) override
    {
        // A negative index becomes a huge unsigned number, so one comparison covers both ends; the
        // pointer leads into methods and dies when that vector reallocates.
        return static_cast<unsigned>(index) < methods.size() ? &methods[static_cast<unsigned>(index)] : nullptr;
    }

    std::string name;
    std::string text;
    std::int32_t value = 0;
    std::vector<CFunction> methods;
};

} // namespace debugfile
