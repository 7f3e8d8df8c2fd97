#pragma once

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// The outline a layer's edge pass draws. Saved with the layer.
struct EdgeSetting {
    float EdgeWidth = 0.02f;
    float EdgeParam = 0.0f;
    float EdgeColor[4] = {};

    void Save(fileimage::CFileImageMaker& maker) const;
    // False when any of the six values is not all there.
    bool Load(fileimage::CFileImageAnalyser& reader);
};

} // namespace sealengine
