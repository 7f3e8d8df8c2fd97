#pragma once

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// The layer's depth-of-field values: whether it is on, then the three
// values of the engine's pass (the third in thousandths). Saved with the
// layer.
struct DepthOfFieldSetting {
    bool Enabled = false;
    float Values[3] = {};

    void Save(fileimage::CFileImageMaker& maker) const;
    // Thirteen bytes; the switch is on only for the byte 1.
    bool Load(fileimage::CFileImageAnalyser& reader);
};

} // namespace sealengine
