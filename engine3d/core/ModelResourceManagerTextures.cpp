/*
 * Turns image files into the surfaces the engine draws with: plain pictures, colour pictures with
 * the alpha of a second file, normal maps and reduced copies. The first three pass through
 * GetCachedSurface, which composes a surface only when its key is not cached; the form is written
 * into the key, so one file can be cached in several forms. The loading steps return new surfaces
 * or null, and the caller takes over that reference with Attach. Reduced copies bypass the cache.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/ModelResourceManager.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <vector>

namespace sealengine {

namespace {

using SurfaceHolder = common::CInterfacePtr<ISurface>;

// Byte 2 of a pixel is its blue channel, byte 3 its alpha.
constexpr int kBlue = 2;
constexpr int kAlpha = 3;

// Sets every destination alpha byte from one byte of the source pixel at
// the same place; both surfaces have the same size here.
template <class TValue>
void SetAlphaFrom(ISurface* destination, ISurface* source, int sourceByte, TValue value)
{
    const int width = destination->GetWidth();
    const int height = destination->GetHeight();
    // The address is asked for anew on every row, so nothing is assumed about the distance between
    // rows. Within a row a pixel takes 4 bytes: the alpha of pixel 3 is byte 15.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = destination->GetPixelAddress(0, y);
        const std::uint8_t* from = source->GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x)
            to[x * 4 + kAlpha] = value(from[x * 4 + sourceByte]);
    }
}

// The alpha map's alpha, or its blue channel when it has no alpha.
void CopyAlphaPlane(IGraph* graph, ISurface* destination, ISurface* source)
{
    if (source->HasAlpha())
        graph->CopyAlpha(destination, 0, 0, source, 0, 0, source->GetWidth(), source->GetHeight());
    else
        SetAlphaFrom(destination, source, kBlue, [](std::uint8_t v) { return v; });
}

// The choice of channel differs from CopyAlphaPlane: a map with both colour and alpha gives its
// blue channel here, but its alpha there. A value of 200 becomes 55, and 0 becomes 255.
void CopyInvertedAlphaPlane(ISurface* destination, ISurface* source)
{
    SetAlphaFrom(destination, source, source->HasColor() ? kBlue : kAlpha,
                 [](std::uint8_t v) { return static_cast<std::uint8_t>(255 - v); });
}

void CopyPixels(IGraph* graph, ISurface* destination, ISurface* source)
{
    graph->CopyWithAlpha(destination, 0, 0, source, 0, 0, source->GetWidth(), source->GetHeight());
}

} // namespace

common::CInterfacePtr<ISurface> CModelResourceManager::GetCachedSurface(const std::string& key,
                                                                        const std::function<ISurface*()>& compose)
{
    const CResourceSurfaceCache::Ref cached = m_surfaceCache.GetOrCreate(key, [&]() -> CResourceSurface* {
        // The holder owns the composed surface only until the lambda ends. A null image makes no
        // cache object.
        const SurfaceHolder image = SurfaceHolder::Attach(compose());
        return image.Get() ? new CResourceSurface(image.Get(), key, &m_surfaceCache) : nullptr;
    });
    // The local cache reference ends with this call, so the returned pointer is built to hold a
    // reference of its own rather than attached to the cached one.
    return common::CInterfacePtr<ISurface>(cached.Get());
}

common::CInterfacePtr<ISurface> CModelResourceManager::GetTextureSurface(const std::string& name)
{
    return GetCachedSurface(name, [&] { return LoadImage(name); });
}

common::CInterfacePtr<ISurface> CModelResourceManager::GetAlphaMergedSurface(const std::string& colourName,
                                                                             const std::string& alphaName,
                                                                             bool inverted)
{
    // Colour a.png with map b.png gives a.png/b.png, or a.png/b.png:A when inverted, so the two
    // results never share an entry.
    const std::string key = colourName + "/" + alphaName + (inverted ? ":A" : "");
    return GetCachedSurface(key, [&] {
        // The colour file alone decides where both images come from.
        return IsLooseFile(colourName) ? LoadLooseAlphaMerged(colourName, alphaName, inverted)
                                       : LoadArchiveAlphaMerged(colourName, alphaName, inverted);
    });
}

common::CInterfacePtr<ISurface> CModelResourceManager::GetNormalMapSurface(const std::string& name)
{
    // The suffix keeps the normal map apart from the plain texture, which GetTextureSurface caches
    // under the bare name.
    return GetCachedSurface(name + ":A", [&]() -> ISurface* {
        const SurfaceHolder image = SurfaceHolder::Attach(LoadImage(name));
        return image.Get() ? MakeNormalMapSurface(image.Get()) : nullptr;
    });
}

ISurface* CModelResourceManager::Decode(const std::uint8_t* bytes, int size)
{
    IDecodeCG* decoder = m_decoder.Get();
    // A missing decoder, null bytes and a size of zero or less all give null, so callers need not
    // test for an empty file themselves.
    return decoder && bytes && size > 0 ? decoder->Decode(bytes, size) : nullptr;
}

ISurface* CModelResourceManager::LoadLooseImage(const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(m_folder + name, kMaxLooseFileBytes, bytes) != EBoundedRead::Read)
        return nullptr;
    // The cast cannot overflow: the read is limited to 512 MB, which is below the largest int.
    return Decode(bytes.data(), static_cast<int>(bytes.size()));
}

ISurface* CModelResourceManager::LoadArchiveImage(const std::string& name)
{
    common::CInterfacePtr<IMemory> entry;
    // A missing entry also counts as a successful read, so the pointer has to be tested too.
    if (!ReadArchiveEntry(name + formats::kImageSuffix, entry) || !entry.Get())
        return nullptr;
    return Decode(entry.Get()->GetBuffer(), entry.Get()->GetSize());
}

ISurface* CModelResourceManager::LoadImage(const std::string& name)
{
    // A loose file wins over the archive, and if it fails to read or decode there is no second try
    // in the archive.
    return IsLooseFile(name) ? LoadLooseImage(name) : LoadArchiveImage(name);
}

ISurface* CModelResourceManager::LoadLooseAlphaMerged(const std::string& colourName, const std::string& alphaName,
                                                      bool inverted)
{
    // The map must be loose as well, since the archive is not searched for it here. It is checked
    // first, before any time goes into decoding the colour image.
    if (!IsLooseFile(alphaName)) {
        ReportError(FormatString(texts::kAlphaMapMissing, alphaName.c_str()));
        return nullptr;
    }
    const SurfaceHolder colour = SurfaceHolder::Attach(LoadLooseImage(colourName));
    if (!colour.Get())
        return nullptr;
    const SurfaceHolder alpha = SurfaceHolder::Attach(LoadLooseImage(alphaName));
    // Both source images are released on return; only the merged surface goes to the caller.
    return alpha.Get() ? MergeAlpha(colour.Get(), alpha.Get(), inverted) : nullptr;
}

ISurface* CModelResourceManager::LoadArchiveAlphaMerged(const std::string& colourName, const std::string& alphaName,
                                                        bool inverted)
{
    const SurfaceHolder colour = SurfaceHolder::Attach(LoadArchiveImage(colourName));
    if (!colour.Get())
        return nullptr;
    const SurfaceHolder alpha = SurfaceHolder::Attach(LoadArchiveImage(alphaName));
    return alpha.Get() ? MergeAlpha(colour.Get(), alpha.Get(), inverted) : nullptr;
}

ISurface* CModelResourceManager::MergeAlpha(ISurface* colour, ISurface* alpha, bool inverted)
{
    if (!colour->HasColor())
        return nullptr;
    const int width = colour->GetWidth();
    const int height = colour->GetHeight();
    // The alpha is copied pixel for pixel without scaling, so a map of another size would be read
    // or written out of bounds.
    if (width != alpha->GetWidth() || height != alpha->GetHeight()) {
        // A mismatch is reported for the plain form only; the inverted form fails silently, and
        // its caller sees just the null.
        if (!inverted)
            ReportError(FormatString(texts::kMergeSizeMismatch, width, height, alpha->GetWidth(), alpha->GetHeight()));
        return nullptr;
    }
    ISurfaceFactory* factory = m_surfaceFactory.Get();
    ISurface* merged = factory ? factory->Create(width, height, 32) : nullptr;
    if (!merged)
        return nullptr;
    // Pixels go first and alpha second, because this copy brings the colour image's own alpha
    // along and would overwrite the merged one.
    CopyPixels(m_graph, merged, colour);
    if (inverted)
        CopyInvertedAlphaPlane(merged, alpha);
    else
        CopyAlphaPlane(m_graph, merged, alpha);
    return merged;
}

ISurface* CModelResourceManager::MakeNormalMapSurface(ISurface* image)
{
    if (!image->HasColor())
        return nullptr;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    ISurfaceFactory* factory = m_surfaceFactory.Get();
    ISurface* normal = factory ? factory->CreateColorOnly(width, height, 32) : nullptr;
    if (!normal)
        return nullptr;
    // The alpha steps below must follow this copy, as they replace the alpha it writes. An image
    // without alpha ends with 0 in every alpha byte.
    CopyPixels(m_graph, normal, image);
    if (image->HasAlpha())
        CopyInvertedAlphaPlane(normal, image);
    else
        m_graph->FillAlpha(normal, 0, 0, width, height, 0);
    return normal;
}

ISurface* CModelResourceManager::CreateReducedSurface(ISurface* surface, int level)
{
    if (!surface || level <= 0)
        return nullptr;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // A shift by the word's width or more is undefined; such levels reduce
    // to a single pixel.
    const auto reduce = [level](int size) { return level >= 31 ? 1 : std::max(1, size >> level); };
    ISurfaceFactory* factory = m_surfaceFactory.Get();
    if (!factory)
        return nullptr;
    // The copy has an alpha form only when the source has both colour and alpha. Each side is
    // halved level times and rounded down, but not below 1: 300 by 5 at level 3 becomes 37 by 1.
    ISurface* reduced = surface->HasColor() && surface->HasAlpha()
                            ? factory->Create(reduce(width), reduce(height), 32)
                            : factory->CreateColorOnly(reduce(width), reduce(height), 32);
    // The whole source is averaged into the whole copy, so the target size is read from the
    // surface that was really created.
    if (reduced)
        m_graph->AreaScale(reduced, 0, 0, reduced->GetWidth(), reduced->GetHeight(), surface, 0, 0, width, height);
    return reduced;
}

} // namespace sealengine
