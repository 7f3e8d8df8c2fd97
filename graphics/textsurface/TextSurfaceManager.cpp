/*
 * Hands out rendered character surfaces from a byte-limited cache and looks after the one manager
 * that owns it. A request has its weights made usable, takes the lock, trims the cache and looks
 * the character up by property and text; a miss is rendered, stretched to the requested size if a
 * pack font came out at another, and stored. Cache and caller hold separate references, so an
 * evicted surface stays alive for whoever still uses it. The free functions at the end create,
 * connect and destroy the manager along with the dash renderer; creation has to come before
 * attaching or starting.
 */
#include "graphics/textsurface/TextSurfaceManager.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/DashTextSurfaceCreater.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <tuple>
#include <vector>

namespace textsurface {

namespace {

CTextSurfaceManager* g_manager = nullptr;

} // namespace

CTextSurfaceCacheProperty::CTextSurfaceCacheProperty(const CTextSurfaceProperty& property_, std::string_view text_)
    : property(property_), text(text_)
{
    // A weight that is not a number would never equal itself.
    property.weight = UsableWeight(property.weight);
    property.edgeWeight = UsableWeight(property.edgeWeight);
    // Must come after the weights are made usable: lookups hash a usable property, so a key hashed
    // with its raw weights would not be found again.
    hash = CTextSurfaceCacheHash::Hash(property, text);
}

namespace {

bool SameCacheColor(const SColor& a, const SColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A usable weight's bits, one for 0 and -0.
std::uint32_t CacheWeightBits(float weight)
{
    // Equality compares weights with ==, under which 0 and -0 match although their bits differ
    // (0x00000000 and 0x80000000); equal keys have to hash alike.
    return weight == 0.0f ? 0u : std::bit_cast<std::uint32_t>(weight);
}

} // namespace

std::size_t CTextSurfaceCacheHash::Hash(const CTextSurfaceProperty& property, std::string_view text)
{
    // FNV-1a over the character's few bytes and the property's values.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (const char c : text)
        mix(static_cast<unsigned char>(c));
    mix(std::uint32_t(property.fontType) | std::uint64_t(std::uint32_t(property.size)) << 32);
    mix(CacheWeightBits(property.weight) | std::uint64_t(CacheWeightBits(property.edgeWeight)) << 32);
    for (const SColor* color : {&property.color, &property.edgeColor})
        mix(std::uint64_t(std::uint32_t(color->r) ^ std::uint32_t(color->g) << 8 ^ std::uint32_t(color->b) << 16 ^
                          std::uint32_t(color->a) << 24));
    // Multiplication carries upwards only, so the size and the edge weight, mixed in from bit 32
    // up, cannot reach the low 32 bits by themselves. Folding the high part down lets them affect
    // the low bits as well.
    return std::size_t(hash ^ hash >> 29);
}

bool CTextSurfaceCacheEqual::Equal(const CTextSurfaceProperty& a, std::string_view aText,
                                   const CTextSurfaceProperty& b, std::string_view bText)
{
    return aText == bText && a.fontType == b.fontType && a.size == b.size && a.weight == b.weight &&
           a.edgeWeight == b.edgeWeight && SameCacheColor(a.color, b.color) && SameCacheColor(a.edgeColor, b.edgeColor);
}

CTextSurfaceManager::~CTextSurfaceManager()
{
    // Releases the cached surfaces while the creater and the lock still exist; as the first
    // declared data member, the map would otherwise be destroyed after them.
    m_cache.clear();
}

std::uint64_t CTextSurfaceManager::NextSerial()
{
    static std::atomic<std::uint64_t> serial{0};
    // The increment comes first, so serials start at 1 and 0 is free to mean no manager.
    return ++serial;
}

std::int64_t CTextSurfaceManager::SurfaceBytes(ISurface* surface)
{
    // Widened before multiplying so that the product is worked in 64 bits; a 32 x 32 surface
    // counts 4096 bytes. Adding and evicting both use this figure, so a cached surface must keep
    // its size.
    return std::int64_t(surface->GetWidth()) * surface->GetHeight() * 4;
}

void CTextSurfaceManager::Trim()
{
    // Evicting down to the low mark, not just below the limit, keeps the sort below from running
    // on every request once the cache is full.
    if (m_totalBytes < kLimit)
        return;
    std::vector<CacheMap::iterator> entries;
    entries.reserve(m_cache.size());
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        entries.push_back(it);
    // Most recently used first; the oldest are taken from the end.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a->second.GetStamp() > b->second.GetStamp(); });
    while (!entries.empty()) {
        const auto it = entries.back();
        entries.pop_back();
        // Counted before the erase, which drops the cache's reference and may destroy the surface.
        // With 4096 surfaces of 4096 bytes the total is 16 MiB, and 2049 go before it is below 8
        // MiB. Erasing leaves the other collected iterators valid.
        m_totalBytes -= SurfaceBytes(it->second.GetSurface());
        m_cache.erase(it);
        if (m_totalBytes < kLowMark)
            break;
    }
}

ISurface* CTextSurfaceManager::Render(const CTextSurfaceProperty& property, std::string_view text)
{
    const bool packFont = property.fontType >= CTextSurfaceProperty::kFirstPackFont;
    CExternalFontPack* pack = packFont ? m_creater.GetOpenFontPack() : nullptr;
    const int wanted = GetPackHeight(property.size);
    // The pack counts its fonts from 0, so type 256 is its font 0. Sizes here are pack heights,
    // four times the character size: size 20 asks for 80.
    const int best = pack ? pack->BestSize(property.fontType - CTextSurfaceProperty::kFirstPackFont, wanted) : 0;
    CTextSurfaceProperty rendered = property;
    if (pack)
        rendered.size = best / CTextComposer::kScale;
    ISurface* surface = m_creater.Create(rendered, text);
    if (!surface)
        return nullptr;
    // A pack's nearest size is scaled to the size asked for.
    const float scale = pack && best != 0 ? static_cast<float>(wanted) / static_cast<float>(best) : 1.0f;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // If 80 was wanted and the pack's best is 64, the scale is 1.25: a width of 24 becomes 30, and
    // 21 becomes 26 because the fraction is dropped.
    const int scaledWidth = TruncateFloatToInt(static_cast<float>(width) * scale);
    const int scaledHeight = TruncateFloatToInt(static_cast<float>(height) * scale);
    if (scaledWidth == width && scaledHeight == height)
        return surface;
    ISurface* scaled = m_factory && m_graph ? m_factory->Create(scaledWidth, scaledHeight, 32) : nullptr;
    if (scaled)
        m_graph->StretchBilinear(scaled, 0, 0, static_cast<float>(scaledWidth), static_cast<float>(scaledHeight),
                                 surface, 0, 0, static_cast<float>(width), static_cast<float>(height));
    // The unscaled surface is given up even when no scaled one could be made; the caller then gets
    // null, not a character of the wrong size.
    surface->Release();
    return scaled;
}

ISurface* CTextSurfaceManager::FindOrRender(const CTextSurfaceProperty& property, std::string_view text)
{
    // Done before the lookup, so no iterator or surface of this request is affected. The total can
    // therefore stand above the limit until the next request.
    Trim();
    auto it = m_cache.find(STextSurfaceLookup{property, text});
    if (it != m_cache.end()) {
        it->second.SetStamp(m_useCounter++);
        ISurface* surface = it->second.GetSurface();
        surface->AddRef();
        return surface;
    }
    ISurface* surface = Render(property, text);
    if (!surface)
        return nullptr;
    // The entry takes its own reference, leaving the one from Render to the caller. It is built in
    // place because a cache entry cannot be copied. The key holds the requested size, not the
    // pack's. Failures are not stored, so they are tried again next time.
    m_cache.emplace(std::piecewise_construct, std::forward_as_tuple(property, text),
                    std::forward_as_tuple(surface, m_useCounter++));
    m_totalBytes += SurfaceBytes(surface);
    return surface;
}

namespace {

// The property as the cache keeps it: weights that are not numbers would
// never find their entry.
CTextSurfaceProperty UsableProperty(const CTextSurfaceProperty& property)
{
    CTextSurfaceProperty usable = property;
    usable.weight = UsableWeight(property.weight);
    usable.edgeWeight = UsableWeight(property.edgeWeight);
    return usable;
}

} // namespace

ISurface* CTextSurfaceManager::GetTextSurface(const CTextSurfaceProperty& property, std::string_view text)
{
    const CTextSurfaceProperty usable = UsableProperty(property);
    thread::CCriticalLock lock(m_lock);
    return FindOrRender(usable, text);
}

void CTextSurfaceManager::GetTextSurfaces(const CTextSurfaceProperty& property,
                                          std::span<const std::string_view> characters, std::span<ISurface*> surfaces)
{
    const CTextSurfaceProperty usable = UsableProperty(property);
    thread::CCriticalLock lock(m_lock);
    // Stops at the shorter span and leaves further slots untouched. A character that fails gives
    // null in its slot without ending the loop.
    for (std::size_t i = 0; i < characters.size() && i < surfaces.size(); ++i)
        surfaces[i] = FindOrRender(usable, characters[i]);
}

bool CTextSurfaceManager::MeasureText(const CTextSurfaceProperty& property, std::string_view text, int& width)
{
    // Measuring leaves the cache alone but shares the creater with rendering, hence the lock.
    thread::CCriticalLock lock(m_lock);
    return m_creater.Measure(property, text, width);
}

void CTextSurfaceManager::SetSurfaceFactory(ISurfaceFactory* factory)
{
    thread::CCriticalLock lock(m_lock);
    m_creater.SetSurfaceFactory(factory);
    // A plain pointer without a reference of its own: the factory has to outlive its use here.
    m_factory = factory;
}

void CTextSurfaceManager::SetGraph(IGraph* graph)
{
    thread::CCriticalLock lock(m_lock);
    m_creater.SetGraph(graph);
    m_graph = graph;
}

void CTextSurfaceManager::SetFontPackFileName(std::string name)
{
    thread::CCriticalLock lock(m_lock);
    m_creater.SetFontPackFileName(std::move(name));
}

std::int64_t CTextSurfaceManager::GetTotalBytes()
{
    thread::CCriticalLock lock(m_lock);
    return m_totalBytes;
}

std::size_t CTextSurfaceManager::GetCacheCount()
{
    thread::CCriticalLock lock(m_lock);
    return m_cache.size();
}

CTextSurfaceManager* GetTextSurfaceManager()
{
    return g_manager;
}

} // namespace textsurface

void DestroyTextSurfaceManager()
{
    // Both pointers are cleared after deletion, so destroying twice, or before any creation, does
    // nothing.
    delete textsurface::GetDashTextSurfaceCreater();
    textsurface::SetDashTextSurfaceCreater(nullptr);
    delete textsurface::g_manager;
    textsurface::g_manager = nullptr;
}

bool CreateTextSurfaceManager()
{
    DestroyTextSurfaceManager();
    textsurface::g_manager = new textsurface::CTextSurfaceManager;
    textsurface::SetDashTextSurfaceCreater(new textsurface::CDashTextSurfaceCreater);
    return true;
}

bool MeasureText(const textsurface::CTextSurfaceProperty& property, std::string_view text, int& width)
{
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    // Without a manager the width is left as the caller set it.
    return manager && manager->MeasureText(property, text, width);
}

bool AttachTextSurfaceRenderers()
{
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    IGraph* graph = graph::GetGraph();
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!manager || !graph || !factory) {
        // GetSurfaceFactory's result carries a reference that each way out has to give back.
        if (factory)
            factory->Release();
        return false;
    }
    manager->SetSurfaceFactory(factory);
    manager->SetGraph(graph);
    if (textsurface::CDashTextSurfaceCreater* dash = textsurface::GetDashTextSurfaceCreater()) {
        dash->SetSurfaceFactory(factory);
        dash->SetGraph(graph);
    }
    factory->Release();
    return true;
}

bool StartTextSurfaceManager()
{
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    // Attaching is tested last, so a missing manager or ini leaves the renderers unchanged.
    if (!manager || !ini || !AttachTextSurfaceRenderers())
        return false;
    manager->SetFontPackFileName(RemoveExtension(ini->GetCodeName() ? ini->GetCodeName() : "") + "Font.fnl");
    return true;
}
