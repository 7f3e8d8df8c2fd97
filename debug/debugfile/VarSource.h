/*
 * Keeps one declared name with its type, lines and values, and answers the IDebugFileVarSource
 * getters straight from those fields.
 */
#pragma once

#include "debug/debugfile/ObjectType.h"

#include <cstdint>
#include <string>

namespace debugfile {

// A name declared in a source file. The lines are kept as the file stores
// them (from 1) and handed out from 0.
class CVarSource final : public IDebugFileVarSource {
public:
    int GetScopeKind() override { return scopeKind; }
    // Points into this object, so the caller must not use it after the object is destroyed or
    // moved by its container.
    IDebugFileObjType* GetType() override { return &type; }
    const char* GetName() override { return name.c_str(); }
    int GetFirstValue() override { return firstValue; }
    // Subtracting as unsigned keeps the step defined for the lowest stored value too: a stored 1
    // gives 0, and a stored 0, the default, gives -1.
    int GetFirstLine() override { return static_cast<int>(static_cast<std::uint32_t>(firstLine) - 1u); }
    int GetSecondValue() override { return secondValue; }
    int GetSecondLine() override { return static_cast<int>(static_cast<std::uint32_t>(secondLine) - 1u); }
    int GetIndex() override { return index; }
    int GetFunction() override { return function; }
    int GetIntValue() override { return intValue; }
    float GetFloatValue() override { return floatValue; }
    const char* GetStringValue() override { return stringValue.c_str(); }

    std::int32_t scopeKind = 0;
    CObjectType type;
    std::string name;
    std::int32_t firstValue = 0;
    std::int32_t firstLine = 0;
    std::int32_t secondValue = 0;
    std::int32_t secondLine = 0;
    std::int32_t index = 0;
    std::int32_t function = 0;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

} // namespace debugfile
