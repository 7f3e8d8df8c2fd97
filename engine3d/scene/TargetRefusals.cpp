/*
 * Keeps a short list of distinct sizes in order of arrival and searches it from the front.
 */
#include "engine3d/scene/TargetRefusals.h"

#include <algorithm>

namespace sealengine {

bool CTargetRefusals::Has(const Size& size) const
{
    return std::find(m_sizes.begin(), m_sizes.end(), size) != m_sizes.end();
}

void CTargetRefusals::Add(const Size& size)
{
    // A repeated size keeps its old place, so adding it again does not delay its removal.
    if (Has(size))
        return;
    if (m_sizes.size() == kKept)
        m_sizes.erase(m_sizes.begin());
    m_sizes.push_back(size);
}

} // namespace sealengine
