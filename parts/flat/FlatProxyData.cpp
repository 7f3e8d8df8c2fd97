/*
 * Keeps two maps of replacements, one for CGs and one for sounds, beside a play speed. The setters
 * resolve a replacement at once and store the resulting object with its name, so the getters are
 * plain map look-ups. Insertions and look-ups both normalise the name first. The binary record and
 * the EX text carry names, replacements and the speed but no objects; Load and ReadEX empty both
 * maps and rebuild the objects through the same setters.
 */
#include "parts/flat/FlatProxyData.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "images/cgmanager/CGManager.h"
#include "parts/flat/FlatName.h"
#include "parts/flat/FlatTexts.h"

#include <utility>

namespace partsengine {

namespace {

// Save records before this version name a replacement sound by number.
constexpr int kSoundNamesVersion = 3;

// Works for both maps. The maps hold normalised keys only, so a direct find with a caller's raw
// name could miss a pair that exists.
template <class Map>
auto Find(const Map& map, std::string_view name)
{
    return map.find(NormalizeFlatName(name));
}

template <class Map>
void AppendPairs(const Map& map, fileimage::CFileImageMaker& maker)
{
    // The count goes first because Load has no end mark to look for: it reads this many pairs and
    // then expects the next part of the record.
    maker.WriteInt32(static_cast<int>(map.size()));
    for (const auto& [name, proxy] : map) {
        maker.WriteString(name);
        maker.WriteString(proxy.replacement);
    }
}

template <class Map>
void AppendPairLines(const Map& map, const char* listKey, std::string_view indentation, std::string& out)
{
    const auto line = [&](const std::string& text) {
        out.append(indentation);
        out += text;
        // CFlatSprite::DumpEX cuts the text at this same line end, so the two must change
        // together.
        out += "\r\n";
    };
    line(listKey);
    int counter = 0;
    for (const auto& [name, proxy] : map)
        line(FormatString(texts::kPairLine, counter++, exfile::QuoteEXString(name).c_str(),
                          exfile::QuoteEXString(proxy.replacement).c_str()));
}

// Each data child of the list node is one [name, replacement] pair.
template <class Set>
void ReadPairs(const common::CEXTreeReader& node, const char* listKey, Set set)
{
    const common::CEXTreeReader list(node.GetTree(listKey));
    for (int i = 0; i < list.GetDataCount(); ++i) {
        const common::CEXArrayReader pair(list.GetArray(list.GetDataName(i)));
        set(pair.GetString(0, ""), pair.GetString(1, ""));
    }
}

} // namespace

void CFlatProxyData::SetCGProxy(std::string_view name, const std::string& replacement)
{
    SCGProxy proxy{replacement, {}};
    // Without a CG manager the pair is still stored, so the name counts as replaced and is saved,
    // only with no CG to show.
    if (cgmanager::CCGManager* manager = GetCGManager())
        proxy.cg = common::CCountedRef<ICGSurface>::Attach(manager->GetCG(replacement.c_str()));
    // A second call for the same name overwrites the first pair; "a/b" and "a\b" are one key here.
    m_cgProxies.insert_or_assign(NormalizeFlatName(name), std::move(proxy));
}

// An empty result can also mean a pair whose replacement is the empty string; HasCGProxy tells the
// two apart.
std::string CFlatProxyData::GetCGProxy(std::string_view name) const
{
    const auto found = Find(m_cgProxies, name);
    return found != m_cgProxies.end() ? found->second.replacement : std::string();
}

bool CFlatProxyData::HasCGProxy(std::string_view name) const { return Find(m_cgProxies, name) != m_cgProxies.end(); }

// Null stands both for no pair and for a pair without a CG. CFlatSpriteView::FindTexture therefore
// asks HasCGProxy first, and a replaced name without a CG does not fall back to the Flat's own
// texture.
ICGSurface* CFlatProxyData::GetCGTexture(std::string_view name) const
{
    const auto found = Find(m_cgProxies, name);
    return found != m_cgProxies.end() ? found->second.cg.Get() : nullptr;
}

void CFlatProxyData::GetCGProxySize(std::string_view name, int& width, int& height) const
{
    if (ICGSurface* cg = GetCGTexture(name)) {
        width = cg->GetWidth();
        height = cg->GetHeight();
    }
}

void CFlatProxyData::RemoveCGProxy(std::string_view name)
{
    const auto found = Find(m_cgProxies, name);
    if (found != m_cgProxies.end())
        m_cgProxies.erase(found);
}

void CFlatProxyData::SetSoundProxy(std::string_view name, const std::string& replacement)
{
    // The sound is created here, when the pair is set, and the pair's counted reference holds it
    // until the pair is replaced or removed.
    m_soundProxies.insert_or_assign(NormalizeFlatName(name),
                                    SSoundProxy{replacement, common::CCountedRef<CSound>::Attach(CreateFlatSound(replacement))});
}

std::string CFlatProxyData::GetSoundProxy(std::string_view name) const
{
    const auto found = Find(m_soundProxies, name);
    return found != m_soundProxies.end() ? found->second.replacement : std::string();
}

CSound* CFlatProxyData::GetSound(std::string_view name) const
{
    const auto found = Find(m_soundProxies, name);
    return found != m_soundProxies.end() ? found->second.sound.Get() : nullptr;
}

void CFlatProxyData::RemoveSoundProxy(std::string_view name)
{
    const auto found = Find(m_soundProxies, name);
    if (found != m_soundProxies.end())
        m_soundProxies.erase(found);
}

bool CFlatProxyData::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads in exactly this order: CG pairs, sound pairs, play speed.
    AppendPairs(m_cgProxies, maker);
    AppendPairs(m_soundProxies, maker);
    maker.WriteFloat(playSpeed);
    return true;
}

bool CFlatProxyData::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // The old pairs go before the first read, so they are lost even when the record turns out to
    // be short.
    RemoveAllSoundProxies();
    RemoveAllCGProxies();
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // A zero or negative count reads no pairs and goes on to the next part.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name, replacement;
        if (!reader.ReadCString(name) || !reader.ReadCString(replacement))
            return false;
        SetCGProxy(name, replacement);
    }
    if (!reader.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name, replacement;
        if (!reader.ReadCString(name))
            return false;
        // Both forms have the name first; only the second field differs, a 32-bit number in old
        // records and a string in newer ones.
        if (version < kSoundNamesVersion) {
            std::int32_t number = 0;
            if (!reader.ReadInt32(number))
                return false;
            // The number becomes a name of at least five digits, so 42 gives "00042", and from
            // here on it is handled like any other replacement name.
            replacement = FormatString("%05d", number);
        } else if (!reader.ReadCString(replacement)) {
            return false;
        }
        SetSoundProxy(name, replacement);
    }
    return reader.ReadFloat(playSpeed);
}

void CFlatProxyData::WriteEX(std::string_view indentation, std::string& out) const
{
    AppendPairLines(m_cgProxies, texts::kKeyCGPairList, indentation, out);
    AppendPairLines(m_soundProxies, texts::kKeySoundPairList, indentation, out);
    out.append(indentation);
    out += FormatString("%s = %f\r\n", texts::kKeyPlaySpeed, playSpeed);
}

void CFlatProxyData::ReadEX(IEXTreeReader* node)
{
    // Emptied first because the setters only add or overwrite: a pair that the text does not list
    // would otherwise stay.
    RemoveAllSoundProxies();
    RemoveAllCGProxies();
    const common::CEXTreeReader tree(node);
    ReadPairs(tree, texts::kKeyCGPairList,
              [this](const std::string& name, const std::string& replacement) { SetCGProxy(name, replacement); });
    ReadPairs(tree, texts::kKeySoundPairList,
              [this](const std::string& name, const std::string& replacement) { SetSoundProxy(name, replacement); });
    playSpeed = tree.GetFloat(texts::kKeyPlaySpeed, 0.0f);
}

} // namespace partsengine
