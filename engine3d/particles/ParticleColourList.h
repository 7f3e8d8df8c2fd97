#pragma once

#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/ParticleEffectObject.h"
#include "foundation/math3d/Vector.h"

#include <vector>

namespace sealengine {

// A particle colour list as the particles of one pass read it: a list
// switched off, empty or of one key is one colour for the whole pass;
// otherwise its keys are walked as GetVectorKeyOrOne and GetVectorKeyOrZero
// walk them, to the same values.
class CParticleColourList {
public:
    CParticleColourList() = default;
    // none is the colour of a list switched off or empty.
    CParticleColourList(const std::vector<SVectorKey>& keys, bool enabled, const math3d::SFloat4& none)
    {
        if (!enabled || keys.empty())
            m_constant = none;
        else if (keys.size() == 1)
            m_constant = keys.front().value;
        else
            m_keys = &keys;
    }

    // The object's particle multiply and add colour lists, as its
    // GetParticleMultiplyColourAt and GetParticleAddColourAt read them.
    static CParticleColourList Multiply(const CParticleEffectObject& object)
    {
        return {object.particleMultiplyColourKeys, object.IsListEnabled(kListParticleMultiplyColour),
                {1.0f, 1.0f, 1.0f, 1.0f}};
    }
    static CParticleColourList Add(const CParticleEffectObject& object)
    {
        return {object.particleAddColourKeys, object.IsListEnabled(kListParticleAddColour), {}};
    }

    math3d::SFloat4 At(float t) const
    {
        if (!m_keys)
            return m_constant;
        const SKeySpan span = FindKeySpan(*m_keys, t);
        const math3d::SFloat4& a = (*m_keys)[span.index].value;
        if (span.fraction == 0.0f)
            return a;
        // A fraction is found only between keys that interpolate.
        const math3d::SFloat4& b = (*m_keys)[span.index + 1].value;
        const float f = span.fraction;
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
    }

private:
    const std::vector<SVectorKey>* m_keys = nullptr;
    math3d::SFloat4 m_constant;
};

} // namespace sealengine
