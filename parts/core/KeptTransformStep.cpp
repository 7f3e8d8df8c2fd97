#include "parts/core/KeptTransformStep.h"

#include <cstring>

namespace partsengine {

const SPartsMatrix* CKeptTransformStep::Find(const SInputs& inputs) const
{
    return m_kept && std::memcmp(&inputs, &m_inputs, sizeof(SInputs)) == 0 ? &m_result : nullptr;
}

void CKeptTransformStep::Keep(const SInputs& inputs, const SPartsMatrix& result)
{
    m_inputs = inputs;
    m_result = result;
    m_kept = true;
}

} // namespace partsengine
