/*
 * Loads a Flat, a sequence of tagged chunks, into maps of textures, atlas parts, sounds, time
 * lines, stop motions and emitters, and answers look-ups by name from them. Load walks the chunks
 * once and in order: the header sets the version and, like the scrambled chunk, may set the
 * scramble flag, and both decide how later chunks are read. The maps hold the loaded objects, and
 * the look-ups hand out plain pointers that the caller does not own. The look-ups normalise the
 * asked name first.
 */
#include "parts/flat/FlatData.h"

#include "foundation/common/UninitializedAllocator.h"
#include "foundation/nutria/ZlibCodec.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/flat/FlatFields.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatName.h"

#include <climits>
#include <cstring>
#include <utility>

namespace partsengine {

namespace {

// A tag is four characters without a closing zero, so string functions would not do.
bool IsTag(const char (&read)[4], const char (&tag)[4])
{
    return std::memcmp(read, tag, 4) == 0;
}

// The image decoder, taken for one library or atlas chunk and let go of
// after it.
using CDecoderRef = common::CCountedRef<IDecodeCG2>;

} // namespace

// Load starts with this. The version and the scramble flag matter as much as the maps, since
// values left from an earlier Flat would change how the next one is read.
void CFlatData::Clear()
{
    m_framesPerSecond = 0;
    m_secondsPerFrame = 0.0f;
    m_viewWidth = 0;
    m_viewHeight = 0;
    m_cameraDistance = 0.0f;
    m_viewWidthInMetres = 0.0f;
    m_pixelsPerMetre = 0.0f;
    m_metresPerPixel = 0.0f;
    m_partWidth = 0;
    m_partHeight = 0;
    m_version = 0;
    m_scrambled = false;
    m_timeLine.Reset();
    m_atlases.clear();
    m_textures.clear();
    m_mipmaps.clear();
    m_sounds.clear();
    m_timeLines.clear();
    m_stopMotions.clear();
    m_emitters.clear();
    m_information.clear();
    m_informationBuilt = false;
}

// Null or empty input returns before Clear and leaves the loaded Flat as it was. A failure further
// on keeps the chunks read up to then, so after false the contents may be partial.
bool CFlatData::Load(const void* bytes, int length)
{
    if (!bytes || length < 1)
        return false;
    Clear();
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    fileimage::CFileImageAnalyser reader(begin, begin + length);
    while (reader.Remaining() > 0) {
        char tag[4];
        std::int32_t storedSize = 0;
        if (!reader.ReadBytes(tag, 4) || !reader.ReadInt32(storedSize))
            return false;
        // Taken as unsigned so that a negative size fails the test below: -1 becomes 4294967295,
        // more than can remain.
        const auto size = static_cast<std::uint32_t>(storedSize);
        if (size > reader.Remaining())
            return false;
        const std::uint8_t* data = reader.GetCursor();
        // The header, library and atlas chunks go on where their reading
        // stopped; every other chunk is stepped over by its size.
        bool read = true;
        // A header chunk of any other size is not read but ends in the last branch, which steps
        // over it like an unknown tag.
        if (IsTag(tag, flatformat::kTagHeader) &&
            (size == flatformat::kSmallHeaderSize || size == flatformat::kLargeHeaderSize)) {
            read = ReadHeader(reader, size);
        } else if (IsTag(tag, flatformat::kTagLibrary)) {
            // Entries depend on m_version and m_scrambled, so the chunks that set these must come
            // earlier in the data.
            read = ReadDecodedList(reader, &CFlatData::ReadLibraryEntry);
        } else if (IsTag(tag, flatformat::kTagAtlases)) {
            read = ReadDecodedList(reader, &CFlatData::ReadAtlas);
        } else {
            if (IsTag(tag, flatformat::kTagMainTimeLine))
                read = ReadMainTimeLine(data, size);
            else if (IsTag(tag, flatformat::kTagScrambled))
                m_scrambled = true;
            // The reader still stands at the start of the chunk's data here, because
            // ReadMainTimeLine works from the pointer and not from the reader.
            reader.Skip(static_cast<int>(size));
        }
        if (!read)
            return false;
    }
    return true;
}

// Both layouts share the same seven fields; the large one has the version before them, the small
// one after. The && chains stop at the first failed read, and the derived values are then not
// computed.
bool CFlatData::ReadHeader(fileimage::CFileImageAnalyser& reader, std::uint32_t size)
{
    const bool large = size == flatformat::kLargeHeaderSize;
    std::int32_t unused = 0;
    bool read = true;
    if (large)
        read = reader.ReadInt32(m_version);
    read = read && reader.ReadInt32(m_framesPerSecond) && reader.ReadInt32(m_viewWidth) &&
           reader.ReadInt32(m_viewHeight) && reader.ReadFloat(m_cameraDistance) &&
           reader.ReadFloat(m_viewWidthInMetres) && reader.ReadInt32(m_partWidth) && reader.ReadInt32(m_partHeight);
    // The large header ends with 32 bytes that are passed over: one integer and 28 more.
    if (large)
        read = read && reader.ReadInt32(unused) && reader.Skip(28);
    else
        read = read && reader.ReadInt32(m_version);
    if (!read)
        return false;
    // Single precision and no test for zero: a Flat without a frame rate or
    // a view width gets infinities, as the authoring tool's own player does.
    m_secondsPerFrame = 1.0f / static_cast<float>(m_framesPerSecond);
    // A view 1280 pixels and 2 metres wide gives 640 pixels per metre and 0.0015625 metres per
    // pixel.
    m_pixelsPerMetre = static_cast<float>(m_viewWidth) / m_viewWidthInMetres;
    m_metresPerPixel = 1.0f / m_pixelsPerMetre;
    // From this version on the large header alone means scrambled data, without a chunk of its own
    // to say so.
    if (large && m_version >= flatformat::kVersionScrambledHeader)
        m_scrambled = true;
    return true;
}

// Serves both the main time line and those in the library. Any failure gives an empty reference,
// which callers must test.
common::CCountedRef<CFlatTimeLineData> CFlatData::ReadTimeLine(const std::uint8_t* data, std::uint32_t size) const
{
    // Declared outside the block below because data points into it until the time line has been
    // read.
    std::vector<std::uint8_t, common::CUninitializedAllocator<std::uint8_t>> inflated;
    if (m_version >= flatformat::kVersionDeflatedTimeLine) {
        std::int32_t storedSize = 0;
        if (size < 4)
            return {};
        // Copied byte by byte because the position in the file need not be aligned for an integer.
        std::memcpy(&storedSize, data, 4);
        // The stated size must be one the stream can reach and fill whole
        // before any room is made for it.
        const auto inflatedSize = static_cast<std::uint32_t>(storedSize);
        const std::uint32_t streamSize = size - 4;
        // A negative stored size also fails here: as unsigned it lies above INT_MAX. Past this
        // test the cast to int below cannot overflow.
        if (inflatedSize > INT_MAX || !nutria::IsPossibleInflatedSize(streamSize, inflatedSize))
            return {};
        inflated.resize(inflatedSize);
        auto decompressor = common::CCountedRef<IDecompressor>::Attach(CreateZlibDecompressor());
        if (!decompressor->DecompressExact(inflated.data(), static_cast<int>(inflatedSize), data + 4,
                                           static_cast<int>(streamSize)))
            return {};
        data = inflated.data();
        size = inflatedSize;
    }
    auto timeLine = common::CCountedRef<CFlatTimeLineData>::Attach(new CFlatTimeLineData);
    fileimage::CFileImageAnalyser payload(data, data + size);
    if (!timeLine->Read(payload, m_version))
        return {};
    return timeLine;
}

// m_timeLine is replaced only after both the reading and the adding of the root sound layer have
// succeeded.
bool CFlatData::ReadMainTimeLine(const std::uint8_t* data, std::uint32_t size)
{
    common::CCountedRef<CFlatTimeLineData> timeLine = ReadTimeLine(data, size);
    if (!timeLine || !timeLine->AddRootSoundLayer())
        return false;
    m_timeLine = std::move(timeLine);
    return true;
}

// Reads a count and then calls readItem, a member function, for each item with one shared decoder.
// The first item that fails ends the whole list. A count of zero or less reads no items but still
// needs the decoder.
bool CFlatData::ReadDecodedList(fileimage::CFileImageAnalyser& reader, ReadItem readItem)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    const auto decoder = CDecoderRef::Attach(GetDecodeCG());
    if (!decoder)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!(this->*readItem)(reader, decoder.Get()))
            return false;
    }
    return true;
}

// An entry is its name, type, length and padded data. The type picks the map that takes it, and a
// name may be used only once across all kinds, atlas parts included. False from here makes the
// whole Load fail.
bool CFlatData::ReadLibraryEntry(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder)
{
    std::string name;
    std::int32_t type = 0;
    std::int32_t length = 0;
    if (!flatfields::ReadName(reader, m_scrambled, name) || !reader.ReadInt32(type) || !reader.ReadInt32(length))
        return false;
    // The padded length is what gets tested, since the reader moves by that much and not by the
    // bare length.
    if (length < 1 || flatformat::PaddedLength(std::uint32_t(length)) > reader.Remaining())
        return false;
    const std::uint8_t* data = reader.GetCursor();
    // Moving on before the data is looked at puts the reader at the next entry whatever the type,
    // so an unknown kind needs no further step.
    reader.Skip(static_cast<int>(flatformat::PaddedLength(std::uint32_t(length))));
    if (IsNameUsed(name))
        return false;

    std::vector<std::uint8_t> unscrambled;
    // Only these two kinds are unscrambled here, in a copy because the input is read-only. The
    // copy is declared outside the block so that it lives as long as payload reads from it.
    if (m_scrambled && (type == flatformat::kEntryStopMotion || type == flatformat::kEntryEmitter)) {
        unscrambled.assign(data, data + length);
        flatformat::ScrambleBytes(unscrambled.data(), unscrambled.size());
        data = unscrambled.data();
    }
    fileimage::CFileImageAnalyser payload(data, data + length);
    // try_emplace below refuses a name stored twice exactly as written,
    // which the normalised look-up cannot see when it holds a '/'.
    switch (type) {
    case flatformat::kEntryTexture: {
        std::int32_t mipmap = 0;
        // Newer versions store this flag ahead of the image, and reading it moves payload to the
        // image's first byte. Older ones keep 0, which IsMipmapped reports as false.
        if (m_version >= flatformat::kVersionMipmapFlag && !payload.ReadInt32(mipmap))
            return false;
        ICGSurface* texture = DecodeTexture(decoder, payload.GetCursor(), std::uint32_t(payload.Remaining()), mipmap);
        return texture && m_textures.try_emplace(std::move(name), texture).second;
    }
    case flatformat::kEntrySound: {
        auto sound = common::CCountedRef<IMemory>::Attach(new common::CIMemory(data, length));
        return m_sounds.try_emplace(std::move(name), std::move(sound)).second;
    }
    case flatformat::kEntryTimeLine: {
        common::CCountedRef<CFlatTimeLineData> timeLine = ReadTimeLine(data, std::uint32_t(length));
        return timeLine && m_timeLines.try_emplace(std::move(name), std::move(timeLine)).second;
    }
    case flatformat::kEntryStopMotion: {
        auto stopMotion = common::CCountedRef<CFlatStopMotionData>::Attach(new CFlatStopMotionData);
        // Read comes first in the &&, so a stop motion that could not be read never enters the
        // map.
        return stopMotion->Read(payload) && m_stopMotions.try_emplace(std::move(name), std::move(stopMotion)).second;
    }
    case flatformat::kEntryEmitter: {
        auto emitter = common::CCountedRef<CFlatEmitterData>::Attach(new CFlatEmitterData);
        return emitter->Read(m_version, payload) && m_emitters.try_emplace(std::move(name), std::move(emitter)).second;
    }
    default:
        // Kinds of newer tools: the entry is accepted and left alone.
        return true;
    }
}

// An atlas is one picture followed by a list of named rectangles in it; each becomes an entry that
// refers to the same picture.
bool CFlatData::ReadAtlas(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder)
{
    std::int32_t length = 0;
    // A length of 0 is allowed and means there is no picture; a negative one is refused before it
    // is turned into an unsigned number.
    if (!reader.ReadInt32(length) || length < 0 ||
        flatformat::PaddedLength(std::uint32_t(length)) > reader.Remaining())
        return false;
    ICGSurface* image = nullptr;
    if (length > 0) {
        image = DecodeTexture(decoder, reader.GetCursor(), std::uint32_t(length), 1);
        if (!image)
            return false;
        // The decoder gets the bare length, but the reader has to step over the padding as well to
        // reach the count.
        reader.Skip(static_cast<int>(flatformat::PaddedLength(std::uint32_t(length))));
    }
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // The fields are read even without a picture, to bring the reader to the next atlas. A
    // repeated name keeps its first rectangle and does not fail the load, unlike a repeated name
    // in the library.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        // Passes true where library entries pass m_scrambled: names in an atlas are read the same
        // way in every Flat.
        if (!flatfields::ReadName(reader, true, name) || !reader.ReadInt32(x) || !reader.ReadInt32(y) ||
            !reader.ReadInt32(width) || !reader.ReadInt32(height))
            return false;
        // Without a picture the sub-images have nothing to point into.
        if (image)
            m_atlases.try_emplace(std::move(name), SAtlasEntry{common::CCountedRef<ICGSurface>(image),
                                                                common::CRect(x, y, width, height)});
    }
    return true;
}

// Decodes a picture and records it in m_mipmaps, which takes over the decoder's reference. The
// returned pointer is therefore borrowed, and callers must not release it.
ICGSurface* CFlatData::DecodeTexture(IDecodeCG* decoder, const std::uint8_t* data, std::uint32_t size,
                                     std::int32_t mipmap)
{
    ICGSurface* texture = decoder->Decode(data, static_cast<int>(size));
    if (texture)
        m_mipmaps.try_emplace(texture, common::CCountedRef<ICGSurface>::Attach(texture), mipmap);
    return texture;
}

// Asks the same look-ups that callers use, so the name is compared in its normalised form.
bool CFlatData::IsNameUsed(const std::string& name) const
{
    return ExistsCG(name) || GetSound(name) || ExistsTimeLine(name) || ExistsStopMotion(name) ||
           ExistsEmitter(name);
}

namespace {

// Only the asked name is normalised; the map's keys stay as they were stored.
template <class Map>
auto FindNormalized(const Map& map, std::string_view name)
{
    return map.find(NormalizeFlatName(name));
}

// Gives null when the name is absent. The pointer is borrowed from the map, so a caller that keeps
// it past Clear needs its own reference.
template <class Map>
auto* GetNormalized(const Map& map, std::string_view name)
{
    const auto entry = FindNormalized(map, name);
    return entry == map.end() ? nullptr : entry->second.Get();
}

} // namespace

ICGSurface* CFlatData::GetTexture(std::string_view name) const
{
    const std::string key = NormalizeFlatName(name);
    // Atlas parts go before single textures. For a part this gives the whole picture, so the
    // caller also needs GetAtlasRect to find its place in it.
    if (const auto atlas = m_atlases.find(key); atlas != m_atlases.end())
        return atlas->second.texture.Get();
    const auto texture = m_textures.find(key);
    return texture == m_textures.end() ? nullptr : texture->second.Get();
}

// Leaves rect untouched when the name is not an atlas part.
bool CFlatData::GetAtlasRect(std::string_view name, common::CRect& rect) const
{
    const auto atlas = FindNormalized(m_atlases, name);
    if (atlas == m_atlases.end())
        return false;
    rect = atlas->second.rect;
    return true;
}

bool CFlatData::IsMipmapped(ICGSurface* texture) const
{
    const auto entry = m_mipmaps.find(texture);
    // The entry's second value is the stored flag, and only exactly 1 counts as mipmapped. Atlas
    // pictures are always recorded with 1.
    return entry != m_mipmaps.end() && entry->second.second == 1;
}

void CFlatData::GetCGSize(std::string_view name, int& width, int& height) const
{
    // A stop motion's name is replaced by that of its image, so its size is the image's size.
    if (const CFlatStopMotionData* stopMotion = GetStopMotion(name))
        name = stopMotion->GetCGName();
    const std::string key = NormalizeFlatName(name);
    // An atlas part reports the size of its rectangle, not of the picture it lies in. When neither
    // map has the name, width and height keep the caller's values.
    if (const auto atlas = m_atlases.find(key); atlas != m_atlases.end()) {
        width = atlas->second.rect.size.cx;
        height = atlas->second.rect.size.cy;
    } else if (const auto texture = m_textures.find(key); texture != m_textures.end()) {
        width = texture->second->GetWidth();
        height = texture->second->GetHeight();
    }
}

bool CFlatData::ExistsCG(std::string_view name) const
{
    const std::string key = NormalizeFlatName(name);
    return m_atlases.count(key) != 0 || m_textures.count(key) != 0;
}

IMemory* CFlatData::GetSound(std::string_view name) const
{
    return GetNormalized(m_sounds, name);
}

CFlatTimeLineData* CFlatData::GetTimeLine(std::string_view name) const
{
    return GetNormalized(m_timeLines, name);
}

CFlatStopMotionData* CFlatData::GetStopMotion(std::string_view name) const
{
    return GetNormalized(m_stopMotions, name);
}

CFlatEmitterData* CFlatData::GetEmitter(std::string_view name) const
{
    return GetNormalized(m_emitters, name);
}

bool CFlatData::AddSound(std::string_view name, const void* bytes, int size)
{
    if (!bytes || size < 1)
        return false;
    // A sound already stored under this name is replaced, unlike in loading, where a second one is
    // an error. The map then drops its reference to the old sound, so a pointer GetSound gave
    // earlier may no longer be valid.
    m_sounds.insert_or_assign(std::string(name),
                              common::CCountedRef<IMemory>::Attach(new common::CIMemory(bytes, size)));
    return true;
}

void CFlatData::GetCGNameList(std::vector<std::string>& names) const
{
    // The assignment discards whatever the list held; atlas names come first and the textures'
    // names follow.
    names = NamesOf(m_atlases);
    for (const auto& entry : m_textures)
        names.push_back(entry.first);
}

void CFlatData::GetSoundNameList(std::vector<std::string>& names) const
{
    names = NamesOf(m_sounds);
}

std::int32_t CFlatData::FindScriptKeyFrame(const std::string& text) const
{
    if (!m_timeLine)
        return -1;
    // Layers are searched in their stored order and the first hit wins, even if a later layer has
    // the text at an earlier frame.
    for (const auto& layer : m_timeLine->GetLayers()) {
        const std::int32_t frame = layer->FindScriptKeyFrame(text);
        // Compared with -1 and not with zero, since 0 can be a frame number.
        if (frame != -1)
            return frame;
    }
    return -1;
}

} // namespace partsengine
