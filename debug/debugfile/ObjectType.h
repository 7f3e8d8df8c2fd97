#pragma once

#include "foundation/host/DebugServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace debugfile {

// A type of the debug information: its code, its name and the types it is
// built of (for an array, the element type first).
class CObjectType final : public IDebugFileObjType {
public:
    int GetTypeCode() override { return code; }
    const char* GetName() override { return name.c_str(); }
    int GetSubTypeCount() override { return static_cast<int>(subTypes.size()); }
    IDebugFileObjType* GetSubType(int index) override
    {
        return static_cast<unsigned>(index) < subTypes.size() ? &subTypes[static_cast<unsigned>(index)] : nullptr;
    }

    // The declaration text of the type, as a parameter of a function
    // signature shows it ("int", "ref array<string>", "???" for codes that
    // have none).
    std::string Text() const;

    std::int32_t code = -1;
    std::string name;
    std::vector<CObjectType> subTypes;
};

} // namespace debugfile
