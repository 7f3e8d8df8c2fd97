#pragma once

#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/ObjType.h"

#include <memory>
#include <vector>

namespace tarnvm {

struct SAinProgram;

// A type record of the loaded program as the debugger's type interface
// shows it, named as the debug information names it (the struct, delegate
// or enum it refers to). The program's types are plain values; the
// machine's debug view makes one of these per type it is asked for and
// keeps it for its life.
class CDebugObjType final : public IDebugFileObjType {
public:
    // The type and the program must outlive the adapter (the program's
    // tables do not change once loaded).
    CDebugObjType(const CObjType& type, const SAinProgram& program);

    int GetTypeCode() override { return m_type.GetTypeCode(); }
    const char* GetName() override { return m_name; }
    int GetSubTypeCount() override { return static_cast<int>(m_subTypes.size()); }
    IDebugFileObjType* GetSubType(int index) override;

private:
    const CObjType& m_type;
    const char* m_name;
    std::vector<std::unique_ptr<CDebugObjType>> m_subTypes;
};

} // namespace tarnvm
