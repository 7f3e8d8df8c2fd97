#include "vm/tarnvm/HLLValue.h"

#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageTable.h"

namespace tarnvm {

CHLLValue::CHLLValue(bool truth) : type(typecode::Bool), value(truth ? 1 : 0) {}

CHLLValue::CHLLValue(const char* text)
{
    CPageTable* table = CPageTable::GetPublished();
    if (!table)
        return;
    const std::int32_t made = table->NewStringPage(text ? text : "");
    if (made < 0)
        return;
    type = typecode::String;
    page = made;
}

bool CHLLValue::AppendWords(std::vector<std::int32_t>& words) const
{
    if (hlltype::IsScalar(type)) {
        words.push_back(value);
    } else if (slottype::IsTwoSlotReference(type)) {
        words.push_back(page);
        words.push_back(slot);
    } else if (slottype::HoldsPage(type)) {
        words.push_back(page);
    } else {
        return false;
    }
    return true;
}

void CHLLValue::Release()
{
    hlltype::ReleaseHeldPage(type, page);
    type = -1;
}

} // namespace tarnvm
