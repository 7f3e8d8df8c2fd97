#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/Memory.h"
#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "images/decodecg/DecodeCGInterface.h"
#include "parts/flat/FlatEmitterData.h"
#include "parts/flat/FlatStopMotionData.h"
#include "parts/flat/FlatTimeLineData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

// One Flat file, loaded: its header values, main time line and library of
// named textures, atlas pictures, sounds, nested time lines, stop motions
// and emitters. Loaded once (on the main thread or the Flat worker), then
// only read and shared by every sprite that shows the Flat. Names are kept
// as the file gives them, and every look-up normalises the name it is
// asked for (NormalizeFlatName).
class CFlatData final : public common::SuicideRefCounter<IInterface> {
public:
    CFlatData() = default;

    // Reads a whole file from memory; the caller keeps the bytes. A failed
    // load leaves a partly filled object, which the caller lets go of.
    bool Load(const void* bytes, int length);
    void Clear();

    // The atlas picture holding the name's sub-image, else the library
    // texture; null when neither has the name. No reference is added.
    ICGSurface* GetTexture(std::string_view name) const;
    bool GetAtlasRect(std::string_view name, common::CRect& rect) const;
    bool IsMipmapped(ICGSurface* texture) const;
    // A stop motion's size is its first picture's; the outputs stay as they
    // are when no entry has the name.
    void GetCGSize(std::string_view name, int& width, int& height) const;

    bool ExistsCG(std::string_view name) const;
    bool ExistsTimeLine(std::string_view name) const { return GetTimeLine(name) != nullptr; }
    bool ExistsStopMotion(std::string_view name) const { return GetStopMotion(name) != nullptr; }
    bool ExistsEmitter(std::string_view name) const { return GetEmitter(name) != nullptr; }

    // No reference is added.
    IMemory* GetSound(std::string_view name) const;
    CFlatTimeLineData* GetTimeLine(std::string_view name) const;
    CFlatStopMotionData* GetStopMotion(std::string_view name) const;
    CFlatEmitterData* GetEmitter(std::string_view name) const;

    // Stores a copy of the bytes under the name, replacing one of that name
    // (the engine gives the Flat its own sound effect under ""); false when
    // there are none.
    bool AddSound(std::string_view name, const void* bytes, int size);

    // Atlas names, then texture names, each in byte order.
    void GetCGNameList(std::vector<std::string>& names) const;
    void GetSoundNameList(std::vector<std::string>& names) const;

    // The first script key with the text in the main time line's layers,
    // taken in layer order; -1 when none.
    std::int32_t FindScriptKeyFrame(const std::string& text) const;

    // The header, sizes and library in words, built once.
    const std::string& GetInformation();

    std::int32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    float GetSecondsPerFrame() const { return m_secondsPerFrame; }
    std::int32_t GetViewWidth() const { return m_viewWidth; }
    std::int32_t GetViewHeight() const { return m_viewHeight; }
    float GetCameraDistance() const { return m_cameraDistance; }
    float GetViewWidthInMetres() const { return m_viewWidthInMetres; }
    float GetPixelsPerMetre() const { return m_pixelsPerMetre; }
    float GetMetresPerPixel() const { return m_metresPerPixel; }
    std::int32_t GetPartWidth() const { return m_partWidth; }
    std::int32_t GetPartHeight() const { return m_partHeight; }
    std::int32_t GetVersion() const { return m_version; }
    bool IsScrambled() const { return m_scrambled; }
    // Null for a Flat without "MTLC".
    CFlatTimeLineData* GetMainTimeLine() const { return m_timeLine.Get(); }
    // -1 without a main time line.
    std::int32_t GetEndFrame() const { return m_timeLine ? m_timeLine->GetEndFrame() : -1; }
    int GetAtlasCount() const { return static_cast<int>(m_atlases.size()); }
    int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
    int GetSoundCount() const { return static_cast<int>(m_sounds.size()); }
    int GetCGCount() const { return GetAtlasCount() + GetTextureCount(); }

    // The names of the nested time lines, stop motions and emitters, in
    // byte order, for tools that show a whole Flat.
    std::vector<std::string> GetTimeLineNames() const { return NamesOf(m_timeLines); }
    std::vector<std::string> GetStopMotionNames() const { return NamesOf(m_stopMotions); }
    std::vector<std::string> GetEmitterNames() const { return NamesOf(m_emitters); }
    std::vector<std::string> GetTextureNames() const { return NamesOf(m_textures); }
    std::vector<std::string> GetAtlasNames() const { return NamesOf(m_atlases); }

private:
    struct SAtlasEntry {
        common::CCountedRef<ICGSurface> texture;
        common::CRect rect;
    };
    template <class T>
    using CNameMap = std::map<std::string, T, std::less<>>;

    ~CFlatData() override = default;

    bool ReadHeader(fileimage::CFileImageAnalyser& reader, std::uint32_t size);
    bool ReadMainTimeLine(const std::uint8_t* data, std::uint32_t size);
    using ReadItem = bool (CFlatData::*)(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder);
    // "LIBL" and "TALT": an int32 count (none below 1), then that many
    // items, read with the image decoder taken for the chunk.
    bool ReadDecodedList(fileimage::CFileImageAnalyser& reader, ReadItem readItem);
    bool ReadLibraryEntry(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder);
    bool ReadAtlas(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder);
    // A time-line envelope: the payload raw before the deflate version,
    // else its size and a zlib stream.
    common::CCountedRef<CFlatTimeLineData> ReadTimeLine(const std::uint8_t* data, std::uint32_t size) const;
    // One reference in the mipmap table, which keeps the texture alive.
    ICGSurface* DecodeTexture(IDecodeCG* decoder, const std::uint8_t* data, std::uint32_t size, std::int32_t mipmap);
    bool IsNameUsed(const std::string& name) const;
    void BuildInformation();

    template <class T>
    static std::vector<std::string> NamesOf(const CNameMap<T>& map)
    {
        std::vector<std::string> names;
        names.reserve(map.size());
        for (const auto& entry : map)
            names.push_back(entry.first);
        return names;
    }

    std::int32_t m_framesPerSecond = 0;
    float m_secondsPerFrame = 0.0f;
    std::int32_t m_viewWidth = 0;
    std::int32_t m_viewHeight = 0;
    float m_cameraDistance = 0.0f;
    float m_viewWidthInMetres = 0.0f;
    float m_pixelsPerMetre = 0.0f;
    float m_metresPerPixel = 0.0f;
    std::int32_t m_partWidth = 0;
    std::int32_t m_partHeight = 0;
    std::int32_t m_version = 0;
    bool m_scrambled = false;
    common::CCountedRef<CFlatTimeLineData> m_timeLine;
    CNameMap<SAtlasEntry> m_atlases;
    CNameMap<common::CCountedRef<ICGSurface>> m_textures;
    std::map<ICGSurface*, std::pair<common::CCountedRef<ICGSurface>, std::int32_t>> m_mipmaps;
    CNameMap<common::CCountedRef<IMemory>> m_sounds;
    CNameMap<common::CCountedRef<CFlatTimeLineData>> m_timeLines;
    CNameMap<common::CCountedRef<CFlatStopMotionData>> m_stopMotions;
    CNameMap<common::CCountedRef<CFlatEmitterData>> m_emitters;
    std::string m_information;
    bool m_informationBuilt = false;
};

} // namespace partsengine
