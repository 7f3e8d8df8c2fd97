#include "parts/core/GUIModel.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/ViewMetrics.h"

#include <algorithm>

namespace partsengine {

namespace {

int ClampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

// Reads fields in order until the first one that is missing; every read
// after that does nothing, so a record is read straight through and judged
// once at the end.
class CFieldReader {
public:
    explicit CFieldReader(fileimage::CFileImageAnalyser& reader) : m_reader(reader) {}

    void Read(bool& value) { m_ok = m_ok && m_reader.ReadBool(value); }
    void Read(std::int32_t& value) { m_ok = m_ok && m_reader.ReadInt32(value); }
    void Read(float& value) { m_ok = m_ok && m_reader.ReadFloat(value); }
    void Read(std::string& text) { m_ok = m_ok && m_reader.ReadCString(text); }
    void Read(SPartsColor& color)
    {
        Read(color.r);
        Read(color.g);
        Read(color.b);
    }
    void Read(SPartsRect& rect)
    {
        Read(rect.x);
        Read(rect.y);
        Read(rect.width);
        Read(rect.height);
    }
    // One raw byte, kept as an integer.
    void ReadByte(std::int32_t& value)
    {
        std::int8_t byte = 0;
        m_ok = m_ok && m_reader.ReadInt8(byte);
        if (m_ok)
            value = byte;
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
        if (static_cast<std::size_t>(count) > m_reader.Remaining() / 4) {
            m_ok = false;
            return;
        }
        values.resize(static_cast<std::size_t>(count));
        m_ok = m_reader.ReadInt32Array(values);
    }
    void Skip(int count) { m_ok = m_ok && m_reader.Skip(count); }

    bool Ok() const { return m_ok; }

private:
    fileimage::CFileImageAnalyser& m_reader;
    bool m_ok = true;
};

void WriteColor(fileimage::CFileImageMaker& maker, const SPartsColor& color)
{
    maker.WriteInt32(color.r);
    maker.WriteInt32(color.g);
    maker.WriteInt32(color.b);
}

void WriteRect(fileimage::CFileImageMaker& maker, const SPartsRect& rect)
{
    maker.WriteInt32(rect.x);
    maker.WriteInt32(rect.y);
    maker.WriteInt32(rect.width);
    maker.WriteInt32(rect.height);
}

} // namespace

CGUIModel::CGUIModel()
{
    const SViewSize view = GetViewSize();
    projection.Setup(view.width, view.height, CProjection::kDefaultFieldOfView);
}

void CGUIModel::SetAddColor(int r, int g, int b)
{
    addColor = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
}

void CGUIModel::SetMultiplyColor(int r, int g, int b)
{
    multiplyColor = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
}

void CGUIModel::AppendChildNumber(int number)
{
    std::erase(childNumbers, number);
    childNumbers.push_back(number);
}

void CGUIModel::RemoveChildNumber(int number)
{
    const auto found = std::find(childNumbers.begin(), childNumbers.end(), number);
    if (found != childNumbers.end())
        childNumbers.erase(found);
}

void CGUIModel::MoveChildNumber(int number, int position)
{
    const auto found = std::find(childNumbers.begin(), childNumbers.end(), number);
    if (found == childNumbers.end())
        return;
    if (position >= static_cast<int>(childNumbers.size())) {
        AppendChildNumber(number);
        return;
    }
    childNumbers.erase(found);
    childNumbers.insert(childNumbers.begin() + std::max(position, 0), number);
}

void CGUIModel::SetComment(std::string_view text)
{
    if (IsPartsDebugMode())
        m_comment.assign(text);
    else
        m_comment.clear();
}

void CGUIModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(userValue);
    maker.WriteBool(inputEnabled);
    maker.WriteBool(savable);
    maker.WriteBool(lookHeld);
    maker.WriteFloat(x);
    maker.WriteFloat(y);
    maker.WriteInt32(z);
    maker.WriteInt32(originX);
    maker.WriteInt32(originY);
    maker.WriteInt32(originMode);
    maker.WriteBool(verticalFlip);
    maker.WriteBool(horizontalFlip);
    maker.WriteBool(shown);
    maker.WriteBool(shownInEditor);
    maker.WriteBool(messageWindowShowLink);
    maker.WriteBool(messageWindowEffectLink);
    maker.WriteInt32(alpha);
    WriteColor(maker, addColor);
    WriteColor(maker, multiplyColor);
    maker.WriteInt32(drawFilter);
    maker.WriteFloat(scaleX);
    maker.WriteFloat(scaleY);
    maker.WriteFloat(rotationX);
    maker.WriteFloat(rotationY);
    maker.WriteFloat(rotationZ);
    WriteRect(maker, displayArea);
    maker.WriteBool(clipEnabled);
    WriteRect(maker, clip);
    maker.WriteInt32(margin.left);
    maker.WriteInt32(margin.top);
    maker.WriteInt32(margin.right);
    maker.WriteInt32(margin.bottom);
    maker.WriteInt32(alphaClipperPart);
    maker.WriteInt32(onCursorShowLink);
    maker.WriteInt32(scrollXLink);
    maker.WriteInt32(scrollYLink);
    maker.WriteInt32(scrollAlphaLink);
    maker.WriteInt32(checkBoxShowLink);
    maker.WriteInt32(textureFiltering);
    maker.WriteInt32(textureAddressing);
    maker.WriteBool(mipmap);
    maker.WriteInt32(parentNumber);
    maker.WriteInt32(static_cast<int>(childNumbers.size()));
    for (const std::int32_t child : childNumbers)
        maker.WriteInt32(child);
    maker.WriteBool(clickAllowed);
    maker.WriteBool(onCursorTransparent);
    maker.WriteBool(drag);
    const auto swipeByte = static_cast<std::uint8_t>(swipe);
    maker.WriteBytes(&swipeByte, 1);
    maker.WriteBool(gazeUpdate);
    for (const bool anchor : anchors)
        maker.WriteBool(anchor);
    maker.WriteBool(pixelHitTest);
    maker.WriteBool(positionsAreRates);
    maker.WriteInt32(updateLock);
    maker.WriteBool(wheelEnabled);
    for (const std::string& name : soundNames)
        maker.WriteString(name);
    maker.WriteString(m_comment);
    maker.WriteBool(textureSuspend);
    maker.WriteBool(speedUpEnabled);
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

bool CGUIModel::LoadFields(int version, fileimage::CFileImageAnalyser& image)
{
    CFieldReader r(image);
    r.Read(userValue);
    if (version >= 30)
        r.Read(inputEnabled);
    r.Read(savable);
    r.Read(lookHeld);
    r.Read(x);
    r.Read(y);
    r.Read(z);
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
    r.Read(addColor);
    r.Read(multiplyColor);
    r.Read(drawFilter);
    r.Read(scaleX);
    r.Read(scaleY);
    r.Read(rotationX);
    r.Read(rotationY);
    r.Read(rotationZ);
    if (version >= 14)
        r.Read(displayArea);
    if (version >= 25) {
        r.Read(clipEnabled);
        r.Read(clip);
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
    r.ReadCountedInts(childNumbers);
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
    for (std::string& name : soundNames)
        r.Read(name);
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
