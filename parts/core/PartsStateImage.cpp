#include "parts/core/PartsStateImage.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/Surface.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/core/GUIView.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsTexts.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/text/TextMarkup.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace partsengine {

namespace {

// "バージョン１２未満のパーツデータはロードすることが出来ません"
constexpr char kVersionTooOld[] = "\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\x50\x82\x51\x96\xa2\x96\x9e\x82\xcc"
                                  "\x83\x70\x81\x5b\x83\x63\x83\x66\x81\x5b\x83\x5e\x82\xcd\x83\x8d\x81\x5b\x83\x68"
                                  "\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1";

// The widgets' kinds end here; plain parts answer their sprite kinds above.
constexpr int kLastWidgetKind = 15;

void DumpPictures(CGUIComponent& part, int state, fileimage::CFileImageMaker& maker)
{
    std::vector<CSpriteSurface*> holders;
    part.CollectSprites(holders, state);
    std::vector<ISurface*> pictures;
    for (const CSpriteSurface* holder : holders) {
        ISurface* picture = holder->GetSurface();
        if (!picture || std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
            pictures.push_back(picture);
    }
    maker.WriteInt32(int(pictures.size()));
    for (ISurface* picture : pictures) {
        maker.WriteBool(picture != nullptr);
        if (!picture)
            continue;
        const int width = picture->GetWidth();
        const int height = picture->GetHeight();
        maker.WriteInt32(width);
        maker.WriteInt32(height);
        for (int y = 0; y < height; ++y)
            maker.WriteBytes(picture->GetPixelAddress(0, y), width * 4);
    }
}

// This thread's buffer for whole parts-state images, lent to one save or
// load at a time: a state is saved and loaded again and again at much the
// same size, and a buffer of that size written over costs no clearing and
// no fresh memory. A buffer grown past kMostKeptBytes is not kept.
class CLentImageBuffer {
public:
    CLentImageBuffer() : m_bytes(std::exchange(Kept(), {})) {}
    ~CLentImageBuffer()
    {
        if (m_bytes.capacity() <= kMostKeptBytes)
            Kept() = std::move(m_bytes);
    }
    CLentImageBuffer(const CLentImageBuffer&) = delete;
    CLentImageBuffer& operator=(const CLentImageBuffer&) = delete;

    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    static constexpr std::size_t kMostKeptBytes = std::size_t(16) << 20;
    static std::vector<std::uint8_t>& Kept()
    {
        thread_local std::vector<std::uint8_t> kept;
        return kept;
    }

    std::vector<std::uint8_t> m_bytes;
};

// Opens a parts-state array: its image and version, refused below 12.
bool OpenPartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& image, std::int32_t& version)
{
    if (!InflatePartsImage(array, image))
        return false;
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    if (!reader.ReadInt32(version))
        return RefusePartsImage("it ends before its version");
    return CheckPartsVersion(version);
}

bool WritePartsState(CGUIEngine& engine, bool filtered, fileimage::CFileImageMaker& maker)
{
    maker.WriteInt32(kPartsStateVersion);
    if (!engine.GetMainScene().Save(maker, filtered))
        return false;
    return filtered || engine.GetScriptNumbers().Save(maker);
}

bool SaveState(CGUIEngine& engine, bool filtered, tarnvm::IVMArray* array)
{
    CLentImageBuffer buffer;
    fileimage::CFileImageMaker maker(std::move(buffer.Bytes()));
    if (!WritePartsState(engine, filtered, maker))
        return false;
    buffer.Bytes() = maker.TakeImage();
    return CompressPartsImage(buffer.Bytes(), array);
}

} // namespace

std::vector<std::uint8_t> MakePartsStateImage(CGUIEngine& engine, bool filtered)
{
    // A scene's image changes little from one save to the next: room for
    // the last one and an eighth more spares copying it on every growth.
    static std::atomic<std::size_t> lastSize{0};
    constexpr std::size_t kMostRoomAhead = std::size_t(64) << 20;
    fileimage::CFileImageMaker maker;
    maker.Reserve(std::min(lastSize.load(std::memory_order_relaxed) / 8 * 9, kMostRoomAhead));
    if (!WritePartsState(engine, filtered, maker))
        return {};
    std::vector<std::uint8_t> image = maker.TakeImage();
    lastSize.store(image.size(), std::memory_order_relaxed);
    return image;
}

bool SavePartsState(CGUIEngine& engine, tarnvm::IVMArray* array)
{
    return SaveState(engine, false, array);
}

bool SavePartsStateFiltered(CGUIEngine& engine, tarnvm::IVMArray* array)
{
    return SaveState(engine, true, array);
}

bool LoadPartsState(CGUIEngine& engine, tarnvm::IVMArray* array)
{
    CLentImageBuffer buffer;
    std::vector<std::uint8_t>& image = buffer.Bytes();
    std::int32_t version = 0;
    if (!OpenPartsImage(array, image, version))
        return false;
    fileimage::CFileImageAnalyser reader(image.data() + 4, image.data() + image.size());
    // Read aside: the numbers change only with the scene.
    common::CIDManager numbers(engine.GetScriptNumbers());
    const auto readNumbers = [&] {
        return numbers.Load(version, reader) || RefusePartsImage("its script numbers cannot be read");
    };
    if (!engine.GetMainScene().Load(version, reader, &engine.GetDrawD3DPluginManager(), readNumbers))
        return false;
    engine.GetScriptNumbers() = numbers;
    return true;
}

bool LoadPartsStateFiltered(CGUIEngine& engine, tarnvm::IVMArray* array)
{
    CLentImageBuffer buffer;
    std::vector<std::uint8_t>& image = buffer.Bytes();
    std::int32_t version = 0;
    if (!OpenPartsImage(array, image, version))
        return false;
    fileimage::CFileImageAnalyser reader(image.data() + 4, image.data() + image.size());
    return engine.GetSystemScene().Load(version, reader, nullptr);
}

bool DumpPartsStateForDebugger(CGUIEngine& engine, fileimage::CFileImageMaker& maker)
{
    return WritePartsState(engine, false, maker);
}

bool CheckPartsVersion(int version)
{
    if (version > 11)
        return true;
    ShowScriptErrorBox(kVersionTooOld);
    return false;
}

std::vector<std::uint8_t> MakeScenePartImage(CGUIComponent& part)
{
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(kPartsStateVersion);
    part.GetModel().Save(maker);
    maker.WriteInt32(part.GetView()->GetViewKind());
    if (!part.GetView()->Save(maker))
        return {};
    return maker.TakeImage();
}

bool SaveScenePart(CGUIComponentList& list, int number, tarnvm::IVMArray* array)
{
    CGUIComponent* part = list.GetComponent(number);
    if (!part)
        return false;
    const std::vector<std::uint8_t> image = MakeScenePartImage(*part);
    return !image.empty() && CompressPartsImage(image, array);
}

bool LoadScenePart(CGUIComponentList& list, tarnvm::IVMArray* array, int number)
{
    // Like every library function taking a part number, a number below 1
    // answers false with no message.
    if (number < 1)
        return false;
    CLentImageBuffer buffer;
    std::vector<std::uint8_t>& image = buffer.Bytes();
    std::int32_t version = 0;
    if (!OpenPartsImage(array, image, version))
        return false;
    // A fresh part outside the list takes the image first; only an image
    // it read whole goes into the list's part.
    {
        fileimage::CFileImageAnalyser reader(image.data() + 4, image.data() + image.size());
        auto* fresh = new CGUIComponent(number, nullptr, list.GetFactory(), nullptr);
        const bool read = fresh->Load(version, reader);
        fresh->Release();
        if (!read)
            return RefusePartsImage("the record of part " + std::to_string(number) + " cannot be read");
    }
    CGUIComponent* part = list.GetComponent(number);
    if (!part)
        return false;
    fileimage::CFileImageAnalyser reader(image.data() + 4, image.data() + image.size());
    const std::int32_t parent = part->GetModel().parentNumber;
    std::vector<std::int32_t> children = part->GetModel().GetChildNumbers();
    // The fresh part has reported what the text's markup holds.
    const CQuietMarkupLog quiet;
    const bool loaded = part->Load(version, reader);
    part->EditModel().parentNumber = parent;
    part->EditModel().EditChildNumbers() = std::move(children);
    // A radio-button box finds its check boxes now, as after a whole list.
    if (loaded)
        part->AttachCheckBoxes();
    return loaded;
}

bool DumpPartForDebugger(const CGUIComponentList& list, int number, fileimage::CFileImageMaker& maker)
{
    maker.WriteInt32(kPartsStateVersion);
    CGUIComponent* part = list.FindComponent(number);
    if (!part)
        return false;
    const bool plain = part->GetKind(1) > kLastWidgetKind;
    for (int state = 1; state <= 3; ++state) {
        if (state == 1 || plain)
            DumpPictures(*part, state, maker);
        else
            maker.WriteInt32(0);
    }
    return true;
}

} // namespace partsengine
