#pragma once

#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"

#include <cstdint>
#include <string>
#include <vector>

// The small services the main system answers for besides the ini, the paths
// and the system variables.
namespace mainsystem {

// The game's clock: milliseconds since the last reset, on the monotonic
// clock. Wraps with the 32-bit count, like the clock itself.
class CTimer : public ITimer {
public:
    void Reset();
    std::uint32_t GetTime() override;

private:
    std::uint32_t m_base = 0;
};

class CGameVersion : public IGameVersion {
public:
    void Set(int version) override { m_version = version; }
    int Get() override { return m_version; }

private:
    int m_version = 100;
};

// The end-of-run objects.
class CSetCallback : public ISetCallback {
public:
    void Add(IInterface* object) override;
    // Releases each object in the order they came and forgets them all; an
    // object added while this runs is released in the same pass.
    void ReleaseAll();
    void Clear() { m_objects.clear(); }

private:
    std::vector<IInterface*> m_objects;
};

// The IDE window handed over by the switch "H". The log has no way to an
// IDE window on this host, so the handle is only kept and answered.
class CIDEWnd : public IIDEWnd {
public:
    void Set(platform::WindowHandle handle) { m_handle = handle; }
    platform::WindowHandle GetHandle() override { return m_handle; }

private:
    platform::WindowHandle m_handle = nullptr;
};

// "Version.txt" of the start folder as it stands (up to a NUL), or the game
// version as "%d.%02d". A version text is a line; a file past this is
// damaged.
inline constexpr std::uint32_t kMaxVersionFileBytes = 4096;
std::string MakeVersionText(int gameVersion);

} // namespace mainsystem
