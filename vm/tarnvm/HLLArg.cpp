#include "vm/tarnvm/HLLArg.h"

#include "foundation/memory/FastIntVector.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageTable.h"

namespace tarnvm {

namespace hlltype {

bool IsScalar(std::int32_t type)
{
    return type == typecode::Int || type == typecode::Float || type == typecode::Bool || type == typecode::Enum;
}

void ReleaseHeldPage(std::int32_t type, std::int32_t page)
{
    if (!slottype::HoldsPage(type))
        return;
    if (CPageTable* table = CPageTable::GetPublished())
        table->Release(page);
}

} // namespace hlltype

namespace {

// The words a value of the type takes on the operand stack; -1 for a type
// that has no stack form.
int WordCount(std::int32_t type)
{
    if (type == typecode::Slot)
        return 0;
    if (hlltype::IsScalar(type))
        return 1;
    if (slottype::IsTwoSlotReference(type) || type == typecode::Method)
        return 2;
    if (slottype::HoldsPage(type))
        return 1;
    return -1;
}

} // namespace

void CHLLArg::PopFromStack(std::int32_t typeCode, memory::CFastIntVector& stack)
{
    type = -1;
    value = 0;
    page = 0;
    slot = 0;
    const int words = WordCount(typeCode);
    if (words < 0 || stack.Count() < static_cast<unsigned>(words))
        return;
    const int* top = stack.Data() + stack.Count();
    if (hlltype::IsScalar(typeCode)) {
        value = top[-1];
    } else if (typeCode == typecode::Method) {
        page = top[-2];
        value = top[-1];
    } else if (slottype::IsTwoSlotReference(typeCode)) {
        page = top[-2];
        slot = top[-1];
    } else if (words == 1) {
        page = top[-1];
    }
    stack.Resize(stack.Count() - static_cast<unsigned>(words));
    type = typeCode;
    if (IsReferenceTypeCode(typeCode)) {
        if (CPageTable* table = CPageTable::GetPublished())
            table->AddRef(page);
    }
}

void CHLLArg::Release()
{
    hlltype::ReleaseHeldPage(type, page);
    type = -1;
}

} // namespace tarnvm
