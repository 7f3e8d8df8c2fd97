// Values the variable viewer sets in place, read from its text as the
// program's own "%d" and "%f" would read them.
#include "debug/dpvariable/Model.h"

#include "debug/debugplugin/ScanNumber.h"
#include "debug/dpvariable/PageKinds.h"
#include "foundation/common/Memory.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dpvariable {

bool CModel::SetString(int stringPage, std::string_view text)
{
    IMemory* memory = m_pages->GetPageKind(stringPage) == pagekind::String ? m_pages->GetPageMemory(stringPage) : nullptr;
    if (!memory || text.size() > 0x7FFFFFF0u)
        return false;
    // The text, its NUL and padding to whole slots.
    const int size = static_cast<int>((text.size() + 4) & ~std::size_t(3));
    if (!memory->Alloc(size) || !memory->GetBuffer())
        return false;
    std::memset(memory->GetBuffer(), 0, static_cast<std::size_t>(size));
    std::memcpy(memory->GetBuffer(), text.data(), text.size());
    return true;
}

bool CModel::SetValue(int page, int slot, std::string_view text)
{
    int old = 0;
    if (!m_pages || !m_ainFile || !GetSlot(page, slot, old))
        return false;
    // The value text ends at its NUL.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    int number = 0;
    float real = 0.0f;
    switch (GetDeclaredSlotType(page, slot)) {
    case 10:
    case 92: return debugplugin::ScanInt(text, number) && SetSlot(page, slot, number);
    case 11:
        if (!debugplugin::ScanFloat(text, real))
            return false;
        std::memcpy(&number, &real, 4);
        return SetSlot(page, slot, number);
    case 12: return SetString(old, text);
    case 47:
        if (text == "true")
            number = 1;
        else if (text == "false")
            number = 0;
        else if (debugplugin::ScanInt(text, number))
            number = number != 0 ? 1 : 0;
        else
            return false;
        return SetSlot(page, slot, number);
    default: return false;
    }
}

} // namespace dpvariable
