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
#include <tuple>
#include <vector>

namespace textsurface {

namespace {

CTextSurfaceManager* g_manager = nullptr;

auto ColorKey(const SColor& c)
{
    return std::tie(c.r, c.g, c.b, c.a);
}

} // namespace

CTextSurfaceCacheProperty::CTextSurfaceCacheProperty(const CTextSurfaceProperty& property_, std::string_view text_)
    : property(property_), text(text_)
{
    // A weight that is not a number would break the map's order.
    property.weight = UsableWeight(property.weight);
    property.edgeWeight = UsableWeight(property.edgeWeight);
}

namespace {

bool CacheKeyLess(const CTextSurfaceProperty& a, std::string_view aText, const CTextSurfaceProperty& b,
                  std::string_view bText)
{
    // The character first, byte by byte as unsigned bytes: the keys mostly
    // share their property, and their short texts tell most of them apart
    // at once.
    if (const int order = aText.compare(bText); order != 0)
        return order < 0;
    return std::make_tuple(a.fontType, a.size, ColorKey(a.color), a.weight, a.edgeWeight, ColorKey(a.edgeColor)) <
           std::make_tuple(b.fontType, b.size, ColorKey(b.color), b.weight, b.edgeWeight, ColorKey(b.edgeColor));
}

} // namespace

bool CTextSurfaceCacheProperty::operator<(const CTextSurfaceCacheProperty& other) const
{
    return CacheKeyLess(property, text, other.property, other.text);
}

bool CTextSurfaceCacheOrder::operator()(const CTextSurfaceCacheProperty& a, const STextSurfaceLookup& b) const
{
    return CacheKeyLess(a.property, a.text, b.property, b.text);
}

bool CTextSurfaceCacheOrder::operator()(const STextSurfaceLookup& a, const CTextSurfaceCacheProperty& b) const
{
    return CacheKeyLess(a.property, a.text, b.property, b.text);
}

CTextSurfaceManager::~CTextSurfaceManager()
{
    m_cache.clear();
}

std::int64_t CTextSurfaceManager::SurfaceBytes(ISurface* surface)
{
    return std::int64_t(surface->GetWidth()) * surface->GetHeight() * 4;
}

void CTextSurfaceManager::Trim()
{
    if (m_totalBytes < kLimit)
        return;
    std::vector<CacheMap::iterator> entries;
    entries.reserve(m_cache.size());
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        entries.push_back(it);
    // Most recently used first; the oldest are taken from the end.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a->second->GetStamp() > b->second->GetStamp(); });
    while (!entries.empty()) {
        const auto it = entries.back();
        entries.pop_back();
        m_totalBytes -= SurfaceBytes(it->second->GetSurface());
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
    const int scaledWidth = TruncateFloatToInt(static_cast<float>(width) * scale);
    const int scaledHeight = TruncateFloatToInt(static_cast<float>(height) * scale);
    if (scaledWidth == width && scaledHeight == height)
        return surface;
    ISurface* scaled = m_factory && m_graph ? m_factory->Create(scaledWidth, scaledHeight, 32) : nullptr;
    if (scaled)
        m_graph->StretchBilinear(scaled, 0, 0, static_cast<float>(scaledWidth), static_cast<float>(scaledHeight),
                                 surface, 0, 0, static_cast<float>(width), static_cast<float>(height));
    surface->Release();
    return scaled;
}

ISurface* CTextSurfaceManager::FindOrRender(const CTextSurfaceProperty& property, std::string_view text)
{
    Trim();
    auto it = m_cache.find(STextSurfaceLookup{property, text});
    if (it != m_cache.end()) {
        it->second->SetStamp(m_useCounter++);
        ISurface* surface = it->second->GetSurface();
        surface->AddRef();
        return surface;
    }
    ISurface* surface = Render(property, text);
    if (!surface)
        return nullptr;
    m_cache.emplace(CTextSurfaceCacheProperty(property, text),
                    std::make_unique<CTextSurfaceCache>(surface, m_useCounter++));
    m_totalBytes += SurfaceBytes(surface);
    return surface;
}

namespace {

// The property as the cache keeps it: weights that are not numbers would
// break the map's order.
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
    for (std::size_t i = 0; i < characters.size() && i < surfaces.size(); ++i)
        surfaces[i] = FindOrRender(usable, characters[i]);
}

bool CTextSurfaceManager::MeasureText(const CTextSurfaceProperty& property, std::string_view text, int& width)
{
    thread::CCriticalLock lock(m_lock);
    return m_creater.Measure(property, text, width);
}

void CTextSurfaceManager::SetSurfaceFactory(ISurfaceFactory* factory)
{
    thread::CCriticalLock lock(m_lock);
    m_creater.SetSurfaceFactory(factory);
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
    return manager && manager->MeasureText(property, text, width);
}

bool AttachTextSurfaceRenderers()
{
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    IGraph* graph = graph::GetGraph();
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!manager || !graph || !factory) {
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
    if (!manager || !ini || !AttachTextSurfaceRenderers())
        return false;
    manager->SetFontPackFileName(RemoveExtension(ini->GetCodeName() ? ini->GetCodeName() : "") + "Font.fnl");
    return true;
}
