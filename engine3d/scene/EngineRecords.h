#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// Small records of the engine's save images and model data, little-endian.
// The float forms keep every bit, so a load gives back what the save wrote.

// Twelve bytes; nothing is consumed when fewer remain.
bool ReadIntTriple(fileimage::CFileImageAnalyser& reader, std::int32_t (&values)[3]);
// An integer and three floats, sixteen bytes; nothing is consumed when fewer
// remain.
bool ReadIntAndVector3(fileimage::CFileImageAnalyser& reader, std::int32_t& value, float (&vector)[3]);
// For data whose size the caller has checked; short data reads as zeros
// rather than past the end.
void ReadIntTripleUnchecked(fileimage::CFileImageAnalyser& reader, std::int32_t (&values)[3]);

// A count, then that many 4-byte elements. Without a count nothing is
// consumed; a count larger than the bytes left is consumed and the vector
// left empty, before anything is sized.
bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<std::int32_t>& values);
bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<float>& values);
void WriteIntVector(fileimage::CFileImageMaker& maker, const std::vector<std::int32_t>& values);
void WriteIntVector(fileimage::CFileImageMaker& maker, const std::vector<float>& values);

} // namespace sealengine
