/*
 * Builds the blend states in advance and switches between them. CBlendStateManager::Create fills
 * four tables, each indexed by mode: colour writes off, plain drawing, and the two compose
 * variants. Select picks a table, then the mode's state, and calls the device only when that state
 * differs from the one it last set. Each CBlendState owns its GPU object and destroys it through
 * the device it was made with, so that device has to outlive the tables.
 */
#include "graphics/graphengined3d11/BlendStateManager.h"

#include "graphics/graphengined3d11/Direct3DDevice.h"

namespace graphengined3d11 {

using platform::EGpuBlend;

namespace {

struct SBlendMode {
    bool enable;
    EGpuBlend source;
    EGpuBlend destination;
    // The factor of the target's alpha while the alpha holds the grey
    // share let through (the source's factor is zero): replacing lets
    // nothing through, blending the source's 1 - alpha, the others keep it.
    EGpuBlend throughDestination;
    // The factor of the target's colour while it holds the tinting share
    // (the source's factor is zero): screen lets 1 - source through,
    // multiply the source, the others keep it.
    EGpuBlend tintDestination;
};

// Indexed by mode. Inside CBlendState the name kModes means this table, while inside
// CBlendStateManager it means the number of modes.
const SBlendMode kModes[CBlendStateManager::kModes] = {
    {false, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::Zero, EGpuBlend::One},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlend::One},
    {true, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One},
    {true, EGpuBlend::InvDestColor, EGpuBlend::One, EGpuBlend::One, EGpuBlend::InvSrcColor},
    {true, EGpuBlend::Zero, EGpuBlend::SrcColor, EGpuBlend::One, EGpuBlend::SrcColor},
    {true, EGpuBlend::InvSrcAlpha, EGpuBlend::Zero, EGpuBlend::Zero, EGpuBlend::One},
};

} // namespace

CBlendState::CBlendState(CBlendState&& other) noexcept : m_device(other.m_device), m_state(other.m_state)
{
    // Leaves other without a state, so its destructor does not destroy the one that has just moved
    // here.
    other.m_state = 0;
}

CBlendState::~CBlendState()
{
    Release();
}

void CBlendState::Release()
{
    if (m_state && m_device)
        m_device->Gpu().Destroy(m_state);
    m_state = 0;
}

bool CBlendState::Create(int mode, bool colorWrite, EBlendCompose compose, CDirect3DDevice& device)
{
    Release();
    if (mode < 0 || mode >= CBlendStateManager::kModes)
        return false;
    const SBlendMode& m = kModes[mode];
    platform::SGpuBlendDesc desc;
    desc.enable = m.enable;
    desc.source = m.source;
    desc.destination = m.destination;
    // Straight, the alpha written is the source's.
    desc.sourceAlpha = EGpuBlend::One;
    desc.destinationAlpha = EGpuBlend::Zero;
    // Blending must be on even for mode 0, or the alpha factors would have no effect. For Through
    // in mode 1, a target alpha of 0.8 under a source alpha of 0.25 becomes 0.8 * 0.75 = 0.6. Tint
    // keeps the target's alpha as it is.
    if (compose != EBlendCompose::Straight) {
        desc.enable = true;
        desc.sourceAlpha = EGpuBlend::Zero;
        desc.destinationAlpha = compose == EBlendCompose::Through ? m.throughDestination : EGpuBlend::One;
    }
    // Tint adds none of the source's colour and only scales the target's. In mode 5 a target of
    // 0.5 under a source of 0.4 becomes 0.2.
    if (compose == EBlendCompose::Tint) {
        desc.source = EGpuBlend::Zero;
        desc.destination = m.tintDestination;
    }
    // With a mask of 0 nothing is written, whatever the factors above say.
    desc.writeMask = colorWrite ? 15 : 0;
    m_device = &device;
    m_state = device.Gpu().CreateBlendState(desc);
    return m_state != 0;
}

bool CBlendStateManager::Create(CDirect3DDevice& device)
{
    ReleaseAll();
    // Stops at the first state that cannot be made, and the && chain below then skips the
    // remaining tables.
    const auto fill = [&device](std::vector<CBlendState>& table, bool colorWrite, EBlendCompose compose) {
        table.resize(kModes);
        for (int mode = 0; mode < kModes; ++mode) {
            if (!table[std::size_t(mode)].Create(mode, colorWrite, compose, device))
                return false;
        }
        return true;
    };
    return fill(m_colorWriteOff, false, EBlendCompose::Straight) &&
           fill(m_colorWriteOn, true, EBlendCompose::Straight) && fill(m_through, true, EBlendCompose::Through) &&
           fill(m_tint, true, EBlendCompose::Tint);
}

bool CBlendStateManager::Select(int mode, bool colorWrite, EBlendCompose compose, CDirect3DDevice& device)
{
    if (mode < 0 || mode >= kModes || !device.HasDevice())
        return false;
    platform::GpuId state = 0;
    // Straight mode 0 with the colour written is the device's default.
    if (mode != 0 || !colorWrite || compose != EBlendCompose::Straight) {
        // Colour writes off wins over compose, so there is one such table and not one for each
        // variant.
        const std::vector<CBlendState>& table = !colorWrite                          ? m_colorWriteOff
                                                : compose == EBlendCompose::Through ? m_through
                                                : compose == EBlendCompose::Tint    ? m_tint
                                                                                     : m_colorWriteOn;
        // Refuses when the table was never filled or its creation stopped early, so a missing
        // state is not mistaken for the default state 0.
        if (table.size() != kModes || !table[std::size_t(mode)].Get())
            return false;
        state = table[std::size_t(mode)].Get();
    }
    // State 0 is a valid choice, so m_current alone cannot tell that nothing is known yet; m_known
    // does. Right after ForgetCurrent even state 0 is sent to the device.
    if (!m_known || state != m_current) {
        device.Gpu().SetBlendState(state);
        m_current = state;
        m_known = true;
    }
    return true;
}

// Needed whenever the device's blend state may have changed other than through Select, because
// Select would otherwise skip a call that is required.
void CBlendStateManager::ForgetCurrent()
{
    m_current = 0;
    m_known = false;
}

void CBlendStateManager::ReleaseAll()
{
    m_colorWriteOff.clear();
    m_colorWriteOn.clear();
    m_through.clear();
    m_tint.clear();
    // The remembered state may just have been destroyed. If a new one received the same id, Select
    // would take it for already set.
    ForgetCurrent();
}

} // namespace graphengined3d11
