/*
 * Gives access by index to the script's global variables: the variable list supplies names and
 * types, while the page's slots supply the values. Plain values sit in the slot itself; strings,
 * structs and arrays are held as page numbers that the page table resolves. Without a list from
 * Init or BindVariables, CheckIndex accepts no index, so the accessors depend on one of those
 * having run.
 */
#include "vm/tarnvm/GlobalPage.h"

#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"
#include "vm/tarnvm/PageTable.h"

#include <cstring>

namespace tarnvm {

bool CGlobalPage::Init(const std::vector<SVariable>* variables)
{
    // Set before InitVarList runs any constructor, because an access to the globals made meanwhile
    // passes through CheckIndex, which needs the list.
    m_variables = variables;
    static const std::vector<SVariable> kNone;
    // The globals' constructors are script code, which may let go of this
    // page while it is being filled.
    const CPageTable::CHold hold(m_table, m_number, this);
    return InitVarList(*this, variables ? *variables : kNone, m_table, true);
}

bool CGlobalPage::CheckIndex(int index) const
{
    const std::size_t count = m_variables ? m_variables->size() : 0;
    if (index >= 0 && static_cast<std::size_t>(index) < count)
        return true;
    return ReportOutOfRange("CGlobalPage");
}

const char* CGlobalPage::GetName(int index)
{
    return CheckIndex(index) ? (*m_variables)[static_cast<std::size_t>(index)].name.c_str() : nullptr;
}

int CGlobalPage::GetType(int index)
{
    return CheckIndex(index) ? (*m_variables)[static_cast<std::size_t>(index)].type.GetTypeCode() : -1;
}

void* CGlobalPage::GetPointer(int index)
{
    if (!CheckIndex(index))
        return nullptr;
    std::int32_t value = -1;
    if (!GetVar(index, value))
        return nullptr;
    switch ((*m_variables)[static_cast<std::size_t>(index)].type.GetTypeCode()) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        // The address of the slot itself, so writing through it changes the global directly.
        return Vars() + index;
    case typecode::String:
        // The cast comes before the conversion to void*, because an interface base may lie at
        // another address than the page object; the caller has to cast back to that same
        // interface.
        return static_cast<IString*>(m_table.GetStringPage(value));
    case typecode::Struct:
        return static_cast<IVMStruct*>(m_table.GetStructPage(value));
    case typecode::Array:
        return static_cast<IVMArray*>(m_table.GetArrayPage(value));
    default:
        return nullptr;
    }
}

bool CGlobalPage::Set(int index, const void* value)
{
    if (!CheckIndex(index) || !value)
        return false;
    switch ((*m_variables)[static_cast<std::size_t>(index)].type.GetTypeCode()) {
    case typecode::String: {
        std::int32_t page = -1;
        CStringPage* string = GetVar(index, page) ? m_table.GetStringPage(page) : nullptr;
        // The text goes into the string page the global already has, so the slot keeps its page
        // number.
        return string && string->Assign(static_cast<const char*>(value));
    }
    case typecode::Struct:
    case typecode::Array:
        // "このメンバには設定できない【 CGlobalPage 】"
        return usernotice::Error("\x82\xb1\x82\xcc\x83\x81\x83\x93\x83\x6f\x82\xc9\x82\xcd\x90\xdd\x92\xe8\x82\xc5"
                                 "\x82\xab\x82\xc8\x82\xa2\x81\x79 CGlobalPage \x81\x7a");
    // Other types are taken as one raw 32-bit word, so value must point at four readable bytes; a
    // float 1.0 is stored as 0x3F800000.
    default: {
        std::int32_t word = 0;
        std::memcpy(&word, value, sizeof word);
        return SetVar(index, word);
    }
    }
}

bool CGlobalPage::ReleaseContents()
{
    // Only the table's own global page releases what the globals hold, and
    // only once: after the machine has let go of its globals the number is
    // -1 and the stale slots are left alone.
    if (m_table.GetGlobalPageNumber() != m_number)
        return true;
    if (!m_variables || !ReleaseVarPages(*m_variables, *this, m_table))
        return false;
    // Reached only when the release succeeded; after a failure the number still names this page.
    m_table.SetGlobalPageNumber(-1);
    return true;
}

bool CGlobalPage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    // The record holds no variable list, so m_variables is left as it was.
    return LoadRefCount(reader) && LoadBlock(reader, arena);
}

bool CGlobalPage::Save(CWriteFile& writer) const
{
    return SaveHead(writer) && SaveBlock(writer);
}

} // namespace tarnvm
