#include "vm/tarnvm/DebugObjType.h"

namespace tarnvm {

// Sub-types nest no deeper than the program's reader allowed, so building
// them all at once is bounded.
CDebugObjType::CDebugObjType(const CObjType& type, const SAinProgram& program)
    : m_type(type), m_name(type.GetDeclaredName(program))
{
    m_subTypes.reserve(type.SubTypes().size());
    for (const CObjType& subType : type.SubTypes())
        m_subTypes.push_back(std::make_unique<CDebugObjType>(subType, program));
}

IDebugFileObjType* CDebugObjType::GetSubType(int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < m_subTypes.size()
               ? m_subTypes[static_cast<std::size_t>(index)].get()
               : nullptr;
}

} // namespace tarnvm
