/*
 * Sets up, fills, releases, saves and loads the variable slots of one function call. Init comes
 * first, because the function it records tells StoreArguments and ReleaseContents what each slot
 * holds. A save keeps that function by name, and loading looks the name up in the program again.
 */
#include "vm/tarnvm/FuncPage.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>

namespace tarnvm {

bool CFuncPage::Init(const SFunction* function)
{
    if (!function)
        return false;
    // All-plain variables need only zeroed slots, and the bound keeps InitPlain's slots * 4 within
    // 32 bits.
    if (function->plainVariables) {
        const std::size_t slots = function->variables.size();
        return slots <= kMaxSlots && InitPlain(function, static_cast<unsigned>(slots), nullptr, 0);
    }
    m_function = function;
    return InitVarList(*this, function->variables, m_table, false, std::max(function->argumentCount, 0));
}

bool CFuncPage::StoreArguments(const std::int32_t* words, int count)
{
    if (!m_function || count < 0 || static_cast<std::size_t>(count) > m_function->variables.size())
        return false;
    const int slots = GetVarCount();
    if (m_function->plainVariables) {
        // A call passes a few words: a loop beats a library copy.
        for (int i = 0, n = std::min(count, slots); i < n; ++i)
            Vars()[i] = words[i];
        return true;
    }
    // Runs from the last argument down, so a failure at argument i leaves the later ones already
    // stored.
    for (int i = count - 1; i >= 0; --i) {
        const std::int32_t type = m_function->variables[static_cast<std::size_t>(i)].type.GetTypeCode();
        const std::int32_t word = words[i];
        if (IsReferenceTypeCode(type)) {
            // -1 refers to no page, so it is stored without taking a reference.
            if (word != -1 && !m_table.AddRef(word))
                return false;
        } else if (!slottype::IsPlain(type) && !slottype::HoldsPage(type)) {
            return false;
        }
        if (i < slots)
            Vars()[i] = word;
    }
    return true;
}

bool CFuncPage::ReleaseContents()
{
    return m_function && (m_function->plainVariables || ReleaseVarPages(m_function->variables, *this, m_table));
}

bool CFuncPage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    std::string name;
    if (!LoadRefCount(reader) || !reader.ReadString(name))
        return false;
    m_function = nullptr;
    // An empty name stands for a page without a function, as Save writes it; a name the program
    // does not have fails the load.
    if (!name.empty()) {
        const CAinFile* program = m_table.GetProgram();
        m_function = program ? program->FindFunctionByName(name) : nullptr;
        if (!m_function)
            return false;
    }
    return reader.ReadInt32(m_thisPage) && reader.ReadInt32(m_parentPage) && LoadBlock(reader, arena);
}

bool CFuncPage::Save(CWriteFile& writer) const
{
    return SaveHead(writer) && writer.WriteString(m_function ? m_function->name : std::string()) &&
           writer.WriteInt32(m_thisPage) && writer.WriteInt32(m_parentPage) && SaveBlock(writer);
}

} // namespace tarnvm
