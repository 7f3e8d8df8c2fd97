/*
 * Decodes the keys of graphic and script layers. A graphic key is one record whose size follows
 * from the version: the size is checked once, the fields are copied through an unchecked cursor,
 * and the reader then skips the whole record. A script key is a run of tagged records up to an end
 * tag. Both start from a fresh key, so nothing of an earlier read remains.
 */
#include "parts/flat/FlatKeyData.h"

#include "parts/flat/FlatFields.h"
#include "parts/flat/FlatFormat.h"

#include <cstring>

namespace partsengine {

namespace {

// Fields of a record whose whole size was checked first: one check per
// key rather than one per field, on the loader's hottest path.
class CRecordCursor {
public:
    // Checks no bounds: the caller must know that the bytes of every field it takes are there.
    explicit CRecordCursor(const std::uint8_t* at) : m_at(at) {}

    std::int32_t Int()
    {
        std::int32_t value;
        // Copied because the record need not be aligned for its type.
        std::memcpy(&value, m_at, 4);
        m_at += 4;
        return value;
    }
    float Float()
    {
        float value;
        std::memcpy(&value, m_at, 4);
        m_at += 4;
        return value;
    }

private:
    const std::uint8_t* m_at;
};

} // namespace

bool CFlatKeyDataGraphic::Read(fileimage::CFileImageAnalyser& reader, std::int32_t version)
{
    *this = CFlatKeyDataGraphic();
    // The reads below must add up to this size: 23 fields of 4 bytes make the 92, and the two
    // versioned fields add 4 each.
    const std::uint32_t size = flatformat::GraphicKeySize(version);
    if (reader.Remaining() < size)
        return false;
    CRecordCursor in(reader.GetCursor());
    // Older files store whole numbers here, which take the same 4 bytes.
    if (version >= flatformat::kVersionFloatPositions) {
        positionX = in.Float();
        positionY = in.Float();
    } else {
        positionX = static_cast<float>(in.Int());
        positionY = static_cast<float>(in.Int());
    }
    scaleX = in.Float();
    scaleY = in.Float();
    rotationX = in.Float();
    rotationY = in.Float();
    rotationZ = in.Float();
    addRed = in.Int();
    addGreen = in.Int();
    addBlue = in.Int();
    multiplyRed = in.Int();
    multiplyGreen = in.Int();
    multiplyBlue = in.Int();
    alpha = in.Int();
    areaX = in.Int();
    areaY = in.Int();
    areaWidth = in.Int();
    areaHeight = in.Int();
    drawFilter = in.Int();
    // Without the field the default of 1 stands, as it does for originMode below.
    if (version >= flatformat::kVersionTextureFilter)
        textureFilter = in.Int();
    originX = in.Int();
    originY = in.Int();
    if (version >= flatformat::kVersionOriginMode)
        originMode = in.Int();
    reverseTopBottom = in.Int() == 1;
    reverseLeftRight = in.Int() == 1;
    // The record cursor moved on its own, so the reader is still at the start of the record.
    return reader.Skip(static_cast<int>(size));
}

bool CFlatKeyDataScript::Read(fileimage::CFileImageAnalyser& reader)
{
    *this = CFlatKeyDataScript();
    // Each turn uses up at least 4 bytes, so the loop ends at the end tag or when the bytes run
    // out. Of repeated jumps or texts the last one counts.
    for (;;) {
        std::int32_t tag = 0;
        if (!reader.ReadInt32(tag))
            return false;
        switch (static_cast<std::uint32_t>(tag)) {
        case flatformat::kScriptTagEnd:
            return true;
        case flatformat::kScriptTagJump:
            if (!reader.ReadInt32(jumpFrame))
                return false;
            break;
        case flatformat::kScriptTagStop:
            stop = true;
            break;
        case flatformat::kScriptTagText:
            if (!flatfields::ReadPaddedString(reader, text))
                return false;
            break;
        default:
            // Tags of newer tools carry nothing we know how to skip; the
            // next word is taken for the next tag.
            break;
        }
    }
}

} // namespace partsengine
