#pragma once

#include "foundation/graphics/Graph.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/thread/CriticalSection.h"
#include "graphics/textsurface/TextSurfaceCreater.h"
#include "graphics/textsurface/TextSurfaceProperty.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace textsurface {

// The cache key: a property and the character.
class CTextSurfaceCacheProperty {
public:
    CTextSurfaceCacheProperty(const CTextSurfaceProperty& property, std::string_view text);
    virtual ~CTextSurfaceCacheProperty() = default;
    CTextSurfaceCacheProperty(const CTextSurfaceCacheProperty&) = default;

    CTextSurfaceProperty property;
    std::string text;
    // CTextSurfaceCacheHash's of both, worked once: the table asks for a
    // key's hash as it walks a bucket.
    std::size_t hash = 0;
};

// A character to look up in the cache without making a key of it: the
// property's weights must already be usable (UsableWeight).
struct STextSurfaceLookup {
    const CTextSurfaceProperty& property;
    std::string_view text;
};

// The cache's hash and equality, for keys and lookups alike. Weights are
// compared as numbers (0 and -0 are one weight).
struct CTextSurfaceCacheHash {
    using is_transparent = void;
    std::size_t operator()(const CTextSurfaceCacheProperty& key) const { return key.hash; }
    std::size_t operator()(const STextSurfaceLookup& key) const { return Hash(key.property, key.text); }
    static std::size_t Hash(const CTextSurfaceProperty& property, std::string_view text);
};
struct CTextSurfaceCacheEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return Equal(a.property, a.text, b.property, b.text);
    }
    static bool Equal(const CTextSurfaceProperty& a, std::string_view aText, const CTextSurfaceProperty& b,
                      std::string_view bText);
};

// One cached surface (the cache's reference) and when it was last used.
class CTextSurfaceCache {
public:
    CTextSurfaceCache(ISurface* surface, std::int64_t stamp) : m_surface(surface), m_stamp(stamp) { surface->AddRef(); }
    virtual ~CTextSurfaceCache() { m_surface->Release(); }
    CTextSurfaceCache(const CTextSurfaceCache&) = delete;
    CTextSurfaceCache& operator=(const CTextSurfaceCache&) = delete;

    ISurface* GetSurface() const { return m_surface; }
    std::int64_t GetStamp() const { return m_stamp; }
    void SetStamp(std::int64_t stamp) { m_stamp = stamp; }

private:
    ISurface* m_surface;
    std::int64_t m_stamp;
};

// The one way to rendered characters: hands out a character's surface per
// property, rendered once and kept in a cache of at most 16 MiB that falls
// below 8 MiB, least recently used first, when it gets there; measures
// characters. Every operation holds one lock, so the main thread and
// workers may call it at once.
class CTextSurfaceManager {
public:
    static constexpr std::int64_t kLimit = 16 * 1024 * 1024;
    static constexpr std::int64_t kLowMark = 8 * 1024 * 1024;

    CTextSurfaceManager() = default;
    virtual ~CTextSurfaceManager();
    CTextSurfaceManager(const CTextSurfaceManager&) = delete;
    CTextSurfaceManager& operator=(const CTextSurfaceManager&) = delete;

    // A surface with a reference for the caller, or null.
    ISurface* GetTextSurface(const CTextSurfaceProperty& property, std::string_view text);
    // GetTextSurface for each of the characters, into the surfaces (as many
    // as the characters), under one lock.
    void GetTextSurfaces(const CTextSurfaceProperty& property, std::span<const std::string_view> characters,
                         std::span<ISurface*> surfaces);
    bool MeasureText(const CTextSurfaceProperty& property, std::string_view text, int& width);

    void SetSurfaceFactory(ISurfaceFactory* factory);
    void SetGraph(IGraph* graph);
    void SetFontPackFileName(std::string name);

    std::int64_t GetTotalBytes();
    std::size_t GetCacheCount();
    // Unique to this manager in the process: what a user keeps of its
    // characters is its own as long as it lives.
    std::uint64_t GetSerial() const { return m_serial; }

private:
    // Hashed: a list line that comes into view asks for each of its
    // characters, and a lookup is one hash of a few bytes.
    using CacheMap =
        std::unordered_map<CTextSurfaceCacheProperty, CTextSurfaceCache, CTextSurfaceCacheHash, CTextSurfaceCacheEqual>;

    void Trim();
    ISurface* Render(const CTextSurfaceProperty& property, std::string_view text);
    // GetTextSurface's body, the lock held and the weights usable.
    ISurface* FindOrRender(const CTextSurfaceProperty& property, std::string_view text);
    static std::int64_t SurfaceBytes(ISurface* surface);

    CacheMap m_cache;
    std::int64_t m_totalBytes = 0;
    CTextSurfaceCreater m_creater;
    // 64 bits: a long session makes more lookups than an int counts.
    std::int64_t m_useCounter = 0;
    thread::CCriticalSection m_lock;
    ISurfaceFactory* m_factory = nullptr;
    IGraph* m_graph = nullptr;
    const std::uint64_t m_serial = NextSerial();

    static std::uint64_t NextSerial();
};

CTextSurfaceManager* GetTextSurfaceManager();

} // namespace textsurface

// The component: makes the manager and the dash renderer (deleting any
// earlier ones); always true.
bool CreateTextSurfaceManager();
void DestroyTextSurfaceManager();
// Gives both renderers the program-wide surface factory and pixel
// operations, and the manager the font pack's name from the code file's
// name. False when the main system, its ini, the factory or the pixel
// operations are missing.
bool StartTextSurfaceManager();
// The first half of the start: both renderers get the program-wide surface
// factory and pixel operations. False when either is missing.
bool AttachTextSurfaceRenderers();
bool MeasureText(const textsurface::CTextSurfaceProperty& property, std::string_view text, int& width);
