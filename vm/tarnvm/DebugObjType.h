#pragma once

#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/ObjType.h"

#include <memory>
#include <vector>

namespace tarnvm {

// A type record of the loaded program as the debugger's type interface
// shows it. The program's types are plain values; the machine's debug view
// makes one of these per type it is asked for and keeps it for its life.
class CDebugObjType final : public IDebugFileObjType {
public:
    // The record must outlive the adapter (the program's tables do not
    // change once loaded).
    explicit CDebugObjType(const CObjType& type);

    int GetTypeCode() override { return m_type.GetTypeCode(); }
    // The program's types carry no name of their own.
    const char* GetName() override { return ""; }
    int GetSubTypeCount() override { return static_cast<int>(m_subTypes.size()); }
    IDebugFileObjType* GetSubType(int index) override;

private:
    const CObjType& m_type;
    std::vector<std::unique_ptr<CDebugObjType>> m_subTypes;
};

} // namespace tarnvm
