/*
 * Reads and writes small binary records built from 4-byte values. Fixed-size reads compare the
 * bytes left with the whole record before taking any, while vectors travel as a count followed by
 * their elements, through one pair of templates that the integer and float overloads share.
 */
#include "engine3d/scene/EngineRecords.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

namespace {

template <class T>
bool ReadVector(fileimage::CFileImageAnalyser& reader, std::vector<T>& values)
{
    values.clear();
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 10 bytes
    // left, at most 2 elements pass. A corrupt count fails here, before resize would allocate for
    // it.
    if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / 4)
        return false;
    values.resize(static_cast<std::size_t>(count));
    return reader.ReadInt32Array(values);
}

template <class T>
void WriteVector(fileimage::CFileImageMaker& maker, const std::vector<T>& values)
{
    maker.WriteInt32(static_cast<std::int32_t>(values.size()));
    // The elements go out as raw memory, so T has to be a 4-byte type without padding.
    maker.WriteBytes(values.data(), static_cast<int>(values.size() * 4));
}

} // namespace

bool ReadIntTriple(fileimage::CFileImageAnalyser& reader, std::int32_t (&values)[3])
{
    if (reader.Remaining() < 12)
        return false;
    ReadIntTripleUnchecked(reader, values);
    return true;
}

bool ReadIntAndVector3(fileimage::CFileImageAnalyser& reader, std::int32_t& value, float (&vector)[3])
{
    if (reader.Remaining() < 16)
        return false;
    value = reader.GetInt32();
    for (float& component : vector)
        component = reader.GetFloat();
    return true;
}

void ReadIntTripleUnchecked(fileimage::CFileImageAnalyser& reader, std::int32_t (&values)[3])
{
    for (std::int32_t& value : values)
        value = reader.GetInt32();
}

bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<std::int32_t>& values)
{
    return ReadVector(reader, values);
}

bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<float>& values)
{
    return ReadVector(reader, values);
}

void WriteIntVector(fileimage::CFileImageMaker& maker, const std::vector<std::int32_t>& values)
{
    WriteVector(maker, values);
}

void WriteIntVector(fileimage::CFileImageMaker& maker, const std::vector<float>& values)
{
    WriteVector(maker, values);
}

} // namespace sealengine
