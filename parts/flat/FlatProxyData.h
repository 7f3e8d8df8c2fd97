#pragma once

#include "foundation/common/CountedRef.h"
#include "images/decodecg/DecodeCGInterface.h"
#include "parts/core/PartsSound.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// What one Flat sprite shows and plays in place of its Flat's own CGs and
// sounds, by name, and how fast it plays. The sprite owns it; its views
// only point to it. Keys are the names normalised as the Flat's look-ups
// normalise them, so that a name asked with '/' or '\' finds the same pair.
class CFlatProxyData {
public:
    explicit CFlatProxyData(CSoundManager* soundManager = nullptr) : m_soundManager(soundManager) {}
    CFlatProxyData(const CFlatProxyData&) = delete;
    CFlatProxyData& operator=(const CFlatProxyData&) = delete;

    // The replacement's CG comes from the CG manager; an unknown name still
    // makes a pair, without a CG.
    void SetCGProxy(std::string_view name, const std::string& replacement);
    // Empty when none.
    std::string GetCGProxy(std::string_view name) const;
    bool HasCGProxy(std::string_view name) const;
    // Null without a replacement CG; no reference is added.
    ICGSurface* GetCGTexture(std::string_view name) const;
    // The outputs stay as they are without a replacement CG.
    void GetCGProxySize(std::string_view name, int& width, int& height) const;
    void RemoveCGProxy(std::string_view name);
    void RemoveAllCGProxies() { m_cgProxies.clear(); }

    // A new sound plays the replacement by name.
    void SetSoundProxy(std::string_view name, const std::string& replacement);
    std::string GetSoundProxy(std::string_view name) const;
    // Null when none; no reference is added.
    CSound* GetSound(std::string_view name) const;
    void RemoveSoundProxy(std::string_view name);
    void RemoveAllSoundProxies() { m_soundProxies.clear(); }

    // The pairs in key order, then the play speed.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Replaces every pair; false on a short record, keeping what was read.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // Each line is indentation + line + "\r\n".
    void WriteEX(std::string_view indentation, std::string& out) const;
    // Replaces every pair. A missing play speed reads as 0 (standing
    // still), as the saved settings always carry one.
    void ReadEX(IEXTreeReader* node);

    CSoundManager* GetSoundManager() const { return m_soundManager; }

    float playSpeed = 1.0f;

private:
    struct SCGProxy {
        std::string replacement;
        common::CCountedRef<ICGSurface> cg;
    };
    struct SSoundProxy {
        std::string replacement;
        common::CCountedRef<CSound> sound;
    };
    template <class T>
    using CNameMap = std::map<std::string, T, std::less<>>;

    CSoundManager* m_soundManager;
    CNameMap<SCGProxy> m_cgProxies;
    CNameMap<SSoundProxy> m_soundProxies;
};

} // namespace partsengine
