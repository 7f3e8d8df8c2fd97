/*
 * Reads array elements by index for the IEXArrayReader interface. The typed readers get their
 * element from At, which checks the range, and leave conversions and unfit types to the element
 * itself.
 */
#include "data/exfile/DefineDataArray.h"

#include "foundation/common/StringWrapper.h"

namespace exfile {

const CDefineData* CDefineDataArray::At(int index) const
{
    // A negative index has to be caught before the cast to size_t, which would turn -1 into a huge
    // one.
    if (index < 0 || index >= Size())
        return nullptr;
    return &m_elements[static_cast<std::size_t>(index)];
}

CDefineData* CDefineDataArray::At(int index)
{
    return const_cast<CDefineData*>(static_cast<const CDefineDataArray*>(this)->At(index));
}

int CDefineDataArray::GetType(int index)
{
    const CDefineData* element = At(index);
    // Type 0 means either no such element or one without a value yet; Exists tells them apart.
    return element ? element->GetType() : kEXNone;
}

bool CDefineDataArray::Exists(int index)
{
    return At(index) != nullptr;
}

int CDefineDataArray::GetInt(int index, int defaultValue)
{
    const CDefineData* element = At(index);
    return element ? element->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataArray::GetFloat(int index, float defaultValue)
{
    const CDefineData* element = At(index);
    return element ? element->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataArray::GetString(IString* out, int index, const char* defaultValue)
{
    if (!out)
        return;
    if (const CDefineData* element = At(index))
        element->ReadString(out, defaultValue);
    else
        out->Set(defaultValue);
}

} // namespace exfile
