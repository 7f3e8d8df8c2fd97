#pragma once

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

// What 3-D layer parts ask of the 3-D engine: layer plug-ins in its table,
// addressed by index, bound under a part number (the engine then hands the
// plug-in to the part through IDrawD3DPluginManager), and the state of a
// plug-in's layer in save images. The 3-D engine registers itself.
class ILayerPluginEngine {
public:
    // The new plug-in's index, or -1.
    virtual int CreatePlugin() = 0;
    virtual bool BindPlugin(int index, int partNumber) = 0;
    virtual bool UnbindPlugin(int index) = 0;
    virtual bool ReleasePlugin(int index) = 0;
    virtual bool SavePluginLayerState(int index, fileimage::CFileImageMaker& maker) = 0;
    virtual bool LoadPluginLayerState(int index, fileimage::CFileImageAnalyser& reader) = 0;

protected:
    ~ILayerPluginEngine() = default;
};

// Null while no 3-D engine is there. Set on the main thread.
ILayerPluginEngine* GetLayerPluginEngine();
void SetLayerPluginEngine(ILayerPluginEngine* engine);
