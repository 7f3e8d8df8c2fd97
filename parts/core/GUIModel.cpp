#include "parts/core/GUIModel.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

namespace partsengine {

namespace {

int ClampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

// Reads fields in order until the first one that is missing; every read
// after that does nothing, so a record is read straight through and judged
// once at the end. The reader keeps its own place, so that a field costs a
// bounds check and a copy, and hands it back to the analyser when it goes:
// past the record, or where the first missing field starts (the end, for a
// text without its NUL), as the analyser's own reads leave it.
class CFieldReader {
public:
    explicit CFieldReader(fileimage::CFileImageAnalyser& reader)
        : m_reader(reader), m_at(reader.GetCursor()), m_end(m_at + reader.Remaining())
    {
    }
    ~CFieldReader() { HandBack(); }
    CFieldReader(const CFieldReader&) = delete;
    CFieldReader& operator=(const CFieldReader&) = delete;

    // True only for the byte 1, as the analyser reads a flag.
    void Read(bool& value)
    {
        if (const std::uint8_t* at = Take(1))
            value = *at == 1;
    }
    void Read(std::int32_t& value)
    {
        if (const std::uint8_t* at = Take(sizeof value))
            std::memcpy(&value, at, sizeof value);
    }
    void Read(float& value)
    {
        if (const std::uint8_t* at = Take(sizeof value))
            std::memcpy(&value, at, sizeof value);
    }
    void Read(std::string& text)
    {
        // Most texts of a record are empty: their NUL alone.
        if (m_at != m_end && *m_at == 0) {
            text.clear();
            ++m_at;
            return;
        }
        HandBack();
        const bool read = m_ok && m_reader.ReadCString(text);
        m_at = m_reader.GetCursor();
        if (!read)
            Fail();
    }
    // One raw byte, kept as an integer.
    void ReadByte(std::int32_t& value)
    {
        if (const std::uint8_t* at = Take(1))
            value = static_cast<std::int8_t>(*at);
    }
    // A count of int32 values and the values; a negative count is none, and
    // a count the remaining bytes cannot hold fails before anything is
    // sized.
    void ReadCountedInts(std::vector<std::int32_t>& values)
    {
        std::int32_t count = 0;
        Read(count);
        if (!m_ok)
            return;
        if (count <= 0) {
            values.clear();
            return;
        }
        const std::uint8_t* at = Take(std::size_t(count) * 4);
        if (!at)
            return;
        values.resize(static_cast<std::size_t>(count));
        std::memcpy(values.data(), at, values.size() * 4);
    }
    void Skip(int count) { Take(std::size_t(count)); }
    // The next count bytes when the record holds them all, else null;
    // nothing is taken.
    const std::uint8_t* Peek(std::size_t count) const
    {
        return std::size_t(m_end - m_at) >= count ? m_at : nullptr;
    }

    bool Ok() const { return m_ok; }

private:
    // The field's bytes, or null (and every later field missing) when the
    // record ends before them.
    const std::uint8_t* Take(std::size_t count)
    {
        if (std::size_t(m_end - m_at) < count) {
            Fail();
            return nullptr;
        }
        const std::uint8_t* at = m_at;
        m_at += count;
        return at;
    }
    void Fail()
    {
        m_ok = false;
        m_end = m_at;
    }
    void HandBack() { m_reader.Skip(int(m_at - m_reader.GetCursor())); }

    fileimage::CFileImageAnalyser& m_reader;
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
    bool m_ok = true;
};

// Reads fields from bytes known to hold them all: no field is checked.
class CHeldFieldReader {
public:
    explicit CHeldFieldReader(const std::uint8_t* at) : m_at(at) {}

    void Read(bool& value) { value = *m_at++ == 1; }
    template <class T>
    void Read(T& value)
    {
        static_assert(sizeof(T) == 4);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
    }
    void Skip(int count) { m_at += count; }

private:
    const std::uint8_t* m_at;
};

// Counts the bytes the fields take, reading nothing.
class CFieldSizer {
public:
    void Read(bool&) { ++m_size; }
    template <class T>
    void Read(T& value)
    {
        static_assert(sizeof(T) == 4);
        (void)value;
        m_size += 4;
    }
    void Skip(int count) { m_size += std::size_t(count); }
    std::size_t Size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

// A colour and a rectangle are their ints in order, for each reader above.
template <class Reader>
void ReadColor(Reader& r, SPartsColor& color)
{
    r.Read(color.r);
    r.Read(color.g);
    r.Read(color.b);
}

template <class Reader>
void ReadRect(Reader& r, SPartsRect& rect)
{
    r.Read(rect.x);
    r.Read(rect.y);
    r.Read(rect.width);
    r.Read(rect.height);
}

// A model record is some two hundred bytes of fixed-size fields: they are
// gathered here and handed to the maker in a few appends, not one a field.
// The bytes are the maker's own encoding of each field.
class CModelRecordBytes {
public:
    explicit CModelRecordBytes(fileimage::CFileImageMaker& maker) : m_maker(maker) {}
    ~CModelRecordBytes() { Flush(); }
    CModelRecordBytes(const CModelRecordBytes&) = delete;
    CModelRecordBytes& operator=(const CModelRecordBytes&) = delete;

    void Int32(std::int32_t value)
    {
        Room(sizeof value);
        std::memcpy(m_bytes + m_size, &value, sizeof value);
        m_size += sizeof value;
    }
    void Float(float value) { Int32(std::bit_cast<std::int32_t>(value)); }
    void Byte(std::uint8_t value)
    {
        Room(1);
        m_bytes[m_size++] = value;
    }
    void Bool(bool value) { Byte(value ? 1 : 0); }
    void Color(const SPartsColor& color)
    {
        Int32(color.r);
        Int32(color.g);
        Int32(color.b);
    }
    void Rect(const SPartsRect& rect)
    {
        Int32(rect.x);
        Int32(rect.y);
        Int32(rect.width);
        Int32(rect.height);
    }
    // What is gathered goes to the maker; needed before a field written to
    // the maker itself.
    void Flush()
    {
        if (m_size > 0)
            m_maker.WriteBytes(m_bytes, int(m_size));
        m_size = 0;
    }

private:
    void Room(std::size_t bytes)
    {
        if (sizeof m_bytes - m_size < bytes)
            Flush();
    }

    fileimage::CFileImageMaker& m_maker;
    std::uint8_t m_bytes[256];
    std::size_t m_size = 0;
};

// The camera of the view's size for a new model, worked out again only when
// the size changed since the last model was made. Kept in a holder never
// destroyed, so that a model made while the program ends still finds it.
std::shared_ptr<CProjection> ViewCamera()
{
    static std::mutex lock;
    static auto* const kept = new std::shared_ptr<CProjection>(std::make_shared<CProjection>());
    const SViewSize view = GetViewSize();
    const std::lock_guard<std::mutex> hold(lock);
    if ((*kept)->GetWidth() != view.width || (*kept)->GetHeight() != view.height)
        *kept = std::make_shared<CProjection>(view.width, view.height, CProjection::kDefaultFieldOfView);
    return *kept;
}

} // namespace

CGUIModel::CGUIModel() : projection(ViewCamera()) {}

void CGUIModel::NewSoundNamesTag()
{
    // Shared by every model: a tag once given is never given again.
    static std::atomic<std::uint64_t> s_lastTag{0};
    m_soundNamesTag = s_lastTag.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CGUIModel::SetSoundName(int slot, std::string_view name)
{
    if (slot < 0 || slot >= kSoundSlotCount)
        return;
    if (GetSoundNames()[std::size_t(slot)] == name)
        return;
    m_texts.Edit().soundNames[std::size_t(slot)] = name;
    NewSoundNamesTag();
}

void CGUIModel::SetAddColor(int r, int g, int b)
{
    addColor = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
}

void CGUIModel::SetMultiplyColor(int r, int g, int b)
{
    multiplyColor = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
}

CGUIModel::SAssignedKeys& CGUIModel::SAssignedKeys::operator=(const SAssignedKeys&)
{
    CZSortData::NoteTreeChanged();
    return *this;
}

void CGUIModel::SetZ(std::int32_t z)
{
    if (m_z != z) {
        m_z = z;
        CZSortData::NoteTreeChanged();
    }
}

std::vector<std::int32_t>& CGUIModel::EditChildNumbers()
{
    CZSortData::NoteTreeChanged();
    return m_childNumbers;
}

void CGUIModel::AppendChildNumber(int number)
{
    std::vector<std::int32_t>& children = EditChildNumbers();
    std::erase(children, number);
    children.push_back(number);
}

void CGUIModel::RemoveChildNumber(int number)
{
    const auto found = std::find(m_childNumbers.begin(), m_childNumbers.end(), number);
    if (found != m_childNumbers.end())
        EditChildNumbers().erase(found);
}

void CGUIModel::MoveChildNumber(int number, int position)
{
    const auto found = std::find(m_childNumbers.begin(), m_childNumbers.end(), number);
    if (found == m_childNumbers.end())
        return;
    if (position >= static_cast<int>(m_childNumbers.size())) {
        AppendChildNumber(number);
        return;
    }
    std::vector<std::int32_t>& children = EditChildNumbers();
    children.erase(found);
    children.insert(children.begin() + std::max(position, 0), number);
}

void CGUIModel::SetComment(std::string_view text)
{
    const std::string_view kept = IsPartsDebugMode() ? text : std::string_view();
    if (GetComment() != kept)
        m_texts.Edit().comment.assign(kept);
}

void CGUIModel::Save(fileimage::CFileImageMaker& maker) const
{
    CModelRecordBytes record(maker);
    record.Int32(userValue);
    record.Bool(inputEnabled);
    record.Bool(savable);
    record.Bool(lookHeld);
    record.Float(x);
    record.Float(y);
    record.Int32(m_z);
    record.Int32(originX);
    record.Int32(originY);
    record.Int32(originMode);
    record.Bool(verticalFlip);
    record.Bool(horizontalFlip);
    record.Bool(shown);
    record.Bool(shownInEditor);
    record.Bool(messageWindowShowLink);
    record.Bool(messageWindowEffectLink);
    record.Int32(alpha);
    record.Color(addColor);
    record.Color(multiplyColor);
    record.Int32(drawFilter);
    record.Float(scaleX);
    record.Float(scaleY);
    record.Float(rotationX);
    record.Float(rotationY);
    record.Float(rotationZ);
    record.Rect(displayArea);
    record.Bool(clipEnabled);
    record.Rect(clip);
    record.Int32(margin.left);
    record.Int32(margin.top);
    record.Int32(margin.right);
    record.Int32(margin.bottom);
    record.Int32(alphaClipperPart);
    record.Int32(onCursorShowLink);
    record.Int32(scrollXLink);
    record.Int32(scrollYLink);
    record.Int32(scrollAlphaLink);
    record.Int32(checkBoxShowLink);
    record.Int32(textureFiltering);
    record.Int32(textureAddressing);
    record.Bool(mipmap);
    record.Int32(parentNumber);
    record.Int32(static_cast<int>(m_childNumbers.size()));
    for (const std::int32_t child : m_childNumbers)
        record.Int32(child);
    record.Bool(clickAllowed);
    record.Bool(onCursorTransparent);
    record.Bool(drag);
    record.Byte(static_cast<std::uint8_t>(swipe));
    record.Bool(gazeUpdate);
    for (const bool anchor : anchors)
        record.Bool(anchor);
    record.Bool(pixelHitTest);
    record.Bool(positionsAreRates);
    record.Int32(updateLock);
    record.Bool(wheelEnabled);
    record.Flush();
    const STexts& texts = m_texts.Get();
    for (const std::string& name : texts.soundNames)
        maker.WriteString(name);
    maker.WriteString(texts.comment);
    record.Bool(textureSuspend);
    record.Bool(speedUpEnabled);
}

bool CGUIModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    if (version < kOldestVersion)
        return false;
    // Read aside: a short record leaves the part as it was.
    CGUIModel loaded(*this);
    if (!loaded.LoadFields(version, reader))
        return false;
    *this = std::move(loaded);
    return true;
}

bool CGUIModel::LoadInPlace(int version, fileimage::CFileImageAnalyser& reader)
{
    return version >= kOldestVersion && LoadFields(version, reader);
}

template <class Reader>
void CGUIModel::ReadFixedFields(int version, Reader& r)
{
    r.Read(userValue);
    if (version >= 30)
        r.Read(inputEnabled);
    r.Read(savable);
    r.Read(lookHeld);
    r.Read(x);
    r.Read(y);
    r.Read(m_z);
    if (version >= 14) {
        r.Read(originX);
        r.Read(originY);
    }
    r.Read(originMode);
    if (version >= 14) {
        r.Read(verticalFlip);
        r.Read(horizontalFlip);
    }
    r.Read(shown);
    shownInEditor = true;
    if (version >= 28)
        r.Read(shownInEditor);
    r.Read(messageWindowShowLink);
    // Every record the parts state still loads has the effect link.
    r.Read(messageWindowEffectLink);
    r.Read(alpha);
    ReadColor(r, addColor);
    ReadColor(r, multiplyColor);
    r.Read(drawFilter);
    r.Read(scaleX);
    r.Read(scaleY);
    r.Read(rotationX);
    r.Read(rotationY);
    r.Read(rotationZ);
    if (version >= 14)
        ReadRect(r, displayArea);
    if (version >= 25) {
        r.Read(clipEnabled);
        ReadRect(r, clip);
    }
    r.Read(margin.left);
    r.Read(margin.top);
    r.Read(margin.right);
    r.Read(margin.bottom);
    r.Read(alphaClipperPart);
    r.Read(onCursorShowLink);
    r.Read(scrollXLink);
    r.Read(scrollYLink);
    r.Read(scrollAlphaLink);
    r.Read(checkBoxShowLink);
    r.Read(textureFiltering);
    r.Read(textureAddressing);
    r.Read(mipmap);
    if (version < 32)
        r.Skip(4);
    r.Read(parentNumber);
}

bool CGUIModel::LoadFields(int version, fileimage::CFileImageAnalyser& image)
{
    // Z and children read in place.
    CZSortData::NoteTreeChanged();
    CFieldReader r(image);
    // The fixed stretch, nearly the whole record, read with one check when
    // the image holds it.
    static const std::array<std::size_t, kPartsStateVersion + 1> kFixedBytes = [] {
        std::array<std::size_t, kPartsStateVersion + 1> bytes{};
        CGUIModel model;
        for (int v = 0; v <= kPartsStateVersion; ++v) {
            CFieldSizer sizer;
            model.ReadFixedFields(v, sizer);
            bytes[std::size_t(v)] = sizer.Size();
        }
        return bytes;
    }();
    const std::uint8_t* held =
        version >= 0 && version <= kPartsStateVersion ? r.Peek(kFixedBytes[std::size_t(version)]) : nullptr;
    if (held) {
        CHeldFieldReader fixed(held);
        ReadFixedFields(version, fixed);
        r.Skip(int(kFixedBytes[std::size_t(version)]));
    } else {
        ReadFixedFields(version, r);
    }
    r.ReadCountedInts(m_childNumbers);
    r.Read(clickAllowed);
    r.Read(onCursorTransparent);
    r.Read(drag);
    r.ReadByte(swipe);
    gazeUpdate = false;
    anchors = {};
    if (version >= 18) {
        r.Read(gazeUpdate);
        for (bool& anchor : anchors)
            r.Read(anchor);
    }
    r.Read(pixelHitTest);
    r.Read(positionsAreRates);
    updateLock = 0;
    if (version >= 15)
        r.Read(updateLock);
    wheelEnabled = false;
    if (version >= 20)
        r.Read(wheelEnabled);
    std::array<std::string, kSoundSlotCount> names;
    for (std::string& name : names)
        r.Read(name);
    if (names != GetSoundNames())
        m_texts.Edit().soundNames = std::move(names);
    NewSoundNamesTag();
    if (version < 35)
        r.Skip(16);
    if (version >= 26) {
        std::string comment;
        r.Read(comment);
        SetComment(comment);
    }
    if (version >= 34)
        r.Read(textureSuspend);
    if (version >= 36)
        r.Read(speedUpEnabled);
    return r.Ok();
}

} // namespace partsengine
