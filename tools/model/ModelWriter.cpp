/*
 * Builds model asset files in memory. WriteZlbContainer compresses an asset and lets MakeZlbImage
 * put the header in front, while WriteLitpBlock fills a parameter list and has it save itself.
 */
#include "tools/model/ModelWriter.h"

#include "engine3d/core/LightParamList.h"
#include "engine3d/core/ModelFormats.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <zlib.h>

#include <string_view>

namespace modeltool {

namespace formats = sealengine::formats;

// The sizes are written unchecked and need not agree with the stream.
Bytes MakeZlbImage(std::int32_t version, std::int32_t inflatedSize, std::int32_t compressedSize, const Bytes& stream)
{
    fileimage::CFileImageMaker maker;
    maker.WriteRawString(std::string_view(formats::kZlbTag, formats::kZlbTagSize));
    maker.WriteInt32(version);
    maker.WriteInt32(inflatedSize);
    maker.WriteInt32(compressedSize);
    maker.WriteBytes(stream.data(), static_cast<int>(stream.size()));
    return maker.GetImage();
}

Bytes WriteZlbContainer(const Bytes& asset)
{
    uLongf size = compressBound(static_cast<uLong>(asset.size()));
    Bytes stream(size);
    // An empty result means compression failed. On success size holds the bytes used, and the
    // resize keeps the spare room out of the container and its header.
    if (compress2(stream.data(), &size, asset.data(), static_cast<uLong>(asset.size()), Z_BEST_COMPRESSION) != Z_OK)
        return Bytes();
    stream.resize(size);
    return MakeZlbImage(formats::kZlbVersion, static_cast<std::int32_t>(asset.size()),
                        static_cast<std::int32_t>(stream.size()), stream);
}

Bytes WriteLitpBlock(const std::map<int, float>& values)
{
    sealengine::CLightParamList block;
    for (const auto& [index, value] : values) {
        // Indices out of range are dropped without an error, and indices not given keep the list's
        // own values.
        if (index >= 0 && index < sealengine::CLightParamList::kCount)
            block.Set(index, value);
    }
    fileimage::CFileImageMaker maker;
    block.Save(maker);
    return maker.GetImage();
}

} // namespace modeltool
