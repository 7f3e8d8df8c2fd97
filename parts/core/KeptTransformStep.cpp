/*
 * Keeps one transform result with its inputs and gives it back only for inputs of equal bits.
 */
#include "parts/core/KeptTransformStep.h"

#include <cstring>

namespace partsengine {

const SPartsMatrix* CKeptTransformStep::Find(const SInputs& inputs) const
{
    // m_kept is tested first because the store is unwritten until Keep. As bytes, 0.0 and -0.0
    // differ, which only costs a new calculation.
    return m_kept && std::memcmp(&inputs, &m_store.step.inputs, sizeof(SInputs)) == 0 ? &m_store.step.result
                                                                                          : nullptr;
}

void CKeptTransformStep::Keep(const SInputs& inputs, const SPartsMatrix& result)
{
    m_store.step.inputs = inputs;
    m_store.step.result = result;
    m_kept = true;
}

} // namespace partsengine
