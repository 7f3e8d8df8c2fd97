#include "parts/core/GUIModel.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"

#include <algorithm>
#include <atomic>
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

    // A field of the stretch FixedFields hands over.
    template <class T>
    void Field(T& value)
    {
        Read(value);
    }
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

    void Field(bool& value) { value = *m_at++ == 1; }
    template <class T>
    void Field(T& value)
    {
        static_assert(sizeof(T) == 4);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
    }
    void Skip(int count) { m_at += count; }

private:
    const std::uint8_t* m_at;
};

// Counts the bytes the fields take, for a reader (which reads nothing
// through it) or a writer (which writes nothing).
class CFieldSizer {
public:
    void Field(bool) { ++m_size; }
    template <class T>
    void Field(const T&)
    {
        static_assert(sizeof(T) == 4);
        m_size += 4;
    }
    void Skip(int count) { m_size += std::size_t(count); }
    void Byte(std::int32_t) { ++m_size; }
    void Ints(const std::vector<std::int32_t>& values) { m_size += 4 + 4 * values.size(); }
    void Text(const std::string& text) { m_size += text.size() + 1; }
    std::size_t Size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

// Writes fields into bytes known to have room for them all (as many as a
// CFieldSizer counted), in the maker's encoding of each.
class CHeldFieldWriter {
public:
    explicit CHeldFieldWriter(std::uint8_t* at) : m_at(at) {}

    void Field(bool value) { *m_at++ = value ? 1 : 0; }
    template <class T>
    void Field(const T& value)
    {
        static_assert(sizeof(T) == 4);
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
    }
    // Bytes a record holds but nothing reads.
    void Skip(int count)
    {
        std::memset(m_at, 0, std::size_t(count));
        m_at += count;
    }
    // The low byte.
    void Byte(std::int32_t value) { *m_at++ = static_cast<std::uint8_t>(value); }
    // The count, then the values.
    void Ints(const std::vector<std::int32_t>& values)
    {
        Field(static_cast<std::int32_t>(values.size()));
        if (!values.empty())
            std::memcpy(m_at, values.data(), values.size() * 4);
        m_at += values.size() * 4;
    }
    // The bytes, embedded NULs included, then one NUL.
    void Text(const std::string& text)
    {
        // Most are empty.
        if (!text.empty()) {
            std::memcpy(m_at, text.data(), text.size());
            m_at += text.size();
        }
        *m_at++ = 0;
    }

private:
    std::uint8_t* m_at;
};

// A colour and a rectangle are their ints in order, for each reader and
// writer above.
template <class Fields, class Color>
void ColorFields(Fields& f, Color& color)
{
    f.Field(color.r);
    f.Field(color.g);
    f.Field(color.b);
}

template <class Fields, class Rect>
void RectFields(Fields& f, Rect& rect)
{
    f.Field(rect.x);
    f.Field(rect.y);
    f.Field(rect.width);
    f.Field(rect.height);
}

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

template <class Fields>
void CGUIModel::NewestRecordFields(Fields& f) const
{
    FixedFields(kVersion, *this, f);
    f.Ints(m_childNumbers);
    f.Field(clickAllowed);
    f.Field(onCursorTransparent);
    f.Field(drag);
    f.Byte(swipe);
    f.Field(gazeUpdate);
    for (const bool anchor : anchors)
        f.Field(anchor);
    f.Field(pixelHitTest);
    f.Field(positionsAreRates);
    f.Field(updateLock);
    f.Field(wheelEnabled);
    const STexts& texts = m_texts.Get();
    for (const std::string& name : texts.soundNames)
        f.Text(name);
    f.Text(texts.comment);
    f.Field(textureSuspend);
    f.Field(speedUpEnabled);
}

void CGUIModel::Save(fileimage::CFileImageMaker& maker) const
{
    // Sized first, then written with one room check.
    CFieldSizer sizer;
    NewestRecordFields(sizer);
    CHeldFieldWriter writer(maker.AppendRoom(sizer.Size()));
    NewestRecordFields(writer);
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

template <class Model, class Fields>
void CGUIModel::FixedFields(int version, Model& m, Fields& f)
{
    f.Field(m.userValue);
    if (version >= 30)
        f.Field(m.inputEnabled);
    f.Field(m.savable);
    f.Field(m.lookHeld);
    f.Field(m.x);
    f.Field(m.y);
    f.Field(m.m_z);
    if (version >= 14) {
        f.Field(m.originX);
        f.Field(m.originY);
    }
    f.Field(m.originMode);
    if (version >= 14) {
        f.Field(m.verticalFlip);
        f.Field(m.horizontalFlip);
    }
    f.Field(m.shown);
    if (version >= 28)
        f.Field(m.shownInEditor);
    f.Field(m.messageWindowShowLink);
    // Every record the parts state still loads has the effect link.
    f.Field(m.messageWindowEffectLink);
    f.Field(m.alpha);
    ColorFields(f, m.addColor);
    ColorFields(f, m.multiplyColor);
    f.Field(m.drawFilter);
    f.Field(m.scaleX);
    f.Field(m.scaleY);
    f.Field(m.rotationX);
    f.Field(m.rotationY);
    f.Field(m.rotationZ);
    if (version >= 14)
        RectFields(f, m.displayArea);
    if (version >= 25) {
        f.Field(m.clipEnabled);
        RectFields(f, m.clip);
    }
    f.Field(m.margin.left);
    f.Field(m.margin.top);
    f.Field(m.margin.right);
    f.Field(m.margin.bottom);
    f.Field(m.alphaClipperPart);
    f.Field(m.onCursorShowLink);
    f.Field(m.scrollXLink);
    f.Field(m.scrollYLink);
    f.Field(m.scrollAlphaLink);
    f.Field(m.checkBoxShowLink);
    f.Field(m.textureFiltering);
    f.Field(m.textureAddressing);
    f.Field(m.mipmap);
    if (version < 32)
        f.Skip(4);
    f.Field(m.parentNumber);
}

bool CGUIModel::LoadFields(int version, fileimage::CFileImageAnalyser& image)
{
    // Z and children read in place.
    CZSortData::NoteTreeChanged();
    CFieldReader r(image);
    // Records before version 28 lack it.
    shownInEditor = true;
    // The fixed stretch, nearly the whole record, read with one check when
    // the image holds it.
    static const std::array<std::size_t, kPartsStateVersion + 1> kFixedBytes = [] {
        std::array<std::size_t, kPartsStateVersion + 1> bytes{};
        CGUIModel model;
        for (int v = 0; v <= kPartsStateVersion; ++v) {
            CFieldSizer sizer;
            FixedFields(v, model, sizer);
            bytes[std::size_t(v)] = sizer.Size();
        }
        return bytes;
    }();
    const std::uint8_t* held =
        version >= 0 && version <= kPartsStateVersion ? r.Peek(kFixedBytes[std::size_t(version)]) : nullptr;
    if (held) {
        CHeldFieldReader fixed(held);
        FixedFields(version, *this, fixed);
        r.Skip(int(kFixedBytes[std::size_t(version)]));
    } else {
        FixedFields(version, *this, r);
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
