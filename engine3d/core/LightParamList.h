#pragma once

#include "engine3d/core/ModelFormats.h"

#include <array>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace sealengine {

// The lighting of a layer or a light instance: 41 floats, read by the
// shader set-up by index, kept in files and saved states as a LITP block.
class CLightParamList {
public:
    static constexpr int kCount = formats::kLightValueCount;

    CLightParamList() { Reset(); }

    void Reset();
    // Appends the LITP block.
    void Save(fileimage::CFileImageMaker& maker) const;
    // Reads a LITP block; false, with every value at its default, for a
    // wrong tag or version or a block cut short.
    bool Read(fileimage::CFileImageAnalyser& analyser);

    // Indices outside 0-40 are the caller's to refuse.
    float Get(int index) const { return m_values[static_cast<unsigned>(index)]; }
    void Set(int index, float value) { m_values[static_cast<unsigned>(index)] = value; }
    const std::array<float, kCount>& Values() const { return m_values; }

private:
    std::array<float, kCount> m_values;
};

} // namespace sealengine
