#pragma once

namespace partsengine {

class CConstructionSurfaceMaker;
class CFlatEngine;
class CSoundManager;

// The engine-wide services every plain part and widget reaches through its
// part: the parts' sound manager, the Flat engine and the construction
// surface maker. Not owned; null for a service that does not exist (yet).
class CLLPartsFactory {
public:
    CLLPartsFactory() = default;
    CLLPartsFactory(CSoundManager* sounds, CFlatEngine* flat, CConstructionSurfaceMaker* maker)
        : m_sounds(sounds), m_flat(flat), m_maker(maker)
    {
    }
    virtual ~CLLPartsFactory() = default;

    CSoundManager* GetSoundManager() const { return m_sounds; }
    CFlatEngine* GetFlatEngine() const { return m_flat; }
    CConstructionSurfaceMaker* GetConstructionSurfaceMaker() const { return m_maker; }
    void SetSoundManager(CSoundManager* sounds) { m_sounds = sounds; }
    void SetFlatEngine(CFlatEngine* flat) { m_flat = flat; }
    void SetConstructionSurfaceMaker(CConstructionSurfaceMaker* maker) { m_maker = maker; }

private:
    CSoundManager* m_sounds = nullptr;
    CFlatEngine* m_flat = nullptr;
    CConstructionSurfaceMaker* m_maker = nullptr;
};

} // namespace partsengine
