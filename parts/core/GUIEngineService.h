#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIScene;
class CLLPartsFactory;

// The activities of one scene's contents, kept by the activity library. It
// lives and goes with the parts it names: a parts-state load reads a fresh
// registry together with the fresh parts, and either both replace the
// scene's or neither does.
class IActivityRegistry {
public:
    virtual ~IActivityRegistry() = default;

    // The registry's block of a parts-state image.
    virtual bool Save(fileimage::CFileImageMaker& maker) const = 0;
    // Reads that block and brings each activity in line with its file; the
    // scene's parts are then those being loaded.
    virtual bool Load(int version, fileimage::CFileImageAnalyser& reader, CGUIScene* scene) = 0;
    // Deletes the activity's parts (system parts stay), collecting their
    // user values, and drops it; false for an unknown name.
    virtual bool RemoveActivity(const std::string& name, std::vector<int>& userValues, CGUIScene* scene) = 0;
};

// An engine-wide service of a higher parts library (the Flat engine, the
// activity engine), owned by the engine root: made with it before its
// scenes, set up by its Init in kind order, gone after its scenes.
class IGUIEngineService {
public:
    virtual ~IGUIEngineService() = default;

    // False fails the engine's set-up with the kind's message.
    virtual bool Initialize() = 0;
    // Background work pending, for the engine's busy test.
    virtual bool IsBusy() { return false; }
    // The registry of a scene's contents, for the kind that keeps one.
    virtual std::unique_ptr<IActivityRegistry> MakeActivityRegistry() { return nullptr; }
};

enum class EGUIEngineService { Flat, Activity };
inline constexpr int kGUIEngineServiceKinds = 2;

// Makes the service; the factory is the engine's, for a service its parts
// reach through it (the Flat engine).
using GUIEngineServiceCreator = std::unique_ptr<IGUIEngineService> (*)(CLLPartsFactory& factory);

// A higher library registers its creator before the engine is made; an
// engine made without one lacks that service and sets up without it.
void RegisterGUIEngineService(EGUIEngineService kind, GUIEngineServiceCreator creator);
GUIEngineServiceCreator FindGUIEngineServiceCreator(EGUIEngineService kind);

} // namespace partsengine
