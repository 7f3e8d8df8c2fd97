#pragma once

#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIMessageList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CDrawD3DPluginManager;
class IActivityRegistry;
class IGUIEngineService;

// One scene of the parts engine: its GUI messages for the script and its
// layers with their parts.
class CGUIScene {
public:
    // The activity service, when given, keeps the scene's activities.
    explicit CGUIScene(const CLLPartsFactory* factory, IGUIEngineService* activities = nullptr);
    virtual ~CGUIScene();
    CGUIScene(const CGUIScene&) = delete;
    CGUIScene& operator=(const CGUIScene&) = delete;

    CGUIMessageList& GetMessages() { return m_contents->messages; }
    CGUIControllerStack& GetStack() { return m_contents->stack; }
    const CGUIControllerStack& GetStackConst() const { return m_contents->stack; }
    const CGUIMessageList& GetMessagesConst() const { return m_contents->messages; }
    // Null without an activity service.
    IActivityRegistry* GetActivities() const { return m_contents->activities.get(); }
    // Deletes the activity's parts (system parts stay) and drops it; false
    // for an unknown name or without activities.
    bool RemoveActivity(const std::string& name, std::vector<int>& userValues);

    // The frame update of this scene, then its held-back messages join the
    // queue.
    void Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2);

    bool PartExists(int number) const;
    // Get or create; null below 1.
    CGUIComponent* GetComponent(int number) { return GetStack().GetList().GetComponent(number); }
    bool CreatePart(int number) { return GetComponent(number) != nullptr; }
    // Null for a system part (logged); else get or create.
    CGUIComponent* GetComponentUnlessBlocked(int number);
    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    // -1 when the part does not exist; creates nothing.
    int GetPartUserValue(int number) const;
    // The current screen shrunk to the width (at least 1) and written as a
    // QNT file; false without the pixel operations or the window's size.
    bool CaptureThumbnail(const std::string& fileName, int width);

    // The scene's record in a parts-state image: its layers with their parts
    // (only the savable ones when asked), both message lists and its
    // activities (an empty block without an activity service). False
    // without a base layer (after the run-end reset) or when a part fails.
    bool Save(fileimage::CFileImageMaker& maker, bool savableOnly) const;
    // Reads such a record into fresh layers, parts, messages and activities,
    // which replace the scene's only when every record read, the activities
    // were restored and `then` (a further read of the caller, if any)
    // succeeded; otherwise the scene is as it was. While they are read, and
    // while the layers that go are let go of, the plug-in manager (when
    // given) addresses those parts.
    bool Load(int version, fileimage::CFileImageAnalyser& reader, CDrawD3DPluginManager* plugins,
              const std::function<bool()>& then = {});

private:
    // What a load replaces as a whole.
    struct SContents {
        SContents(const CLLPartsFactory* factory, IGUIEngineService* activityService);
        ~SContents();
        CGUIMessageList messages;
        CGUIControllerStack stack;
        // Null without an activity service.
        std::unique_ptr<IActivityRegistry> activities;
    };
    bool ReadContents(SContents& contents, int version, fileimage::CFileImageAnalyser& reader);
    // The activity block, restored against the scene's present parts.
    bool ReadActivities(int version, fileimage::CFileImageAnalyser& reader);
    // Clears the contents while the manager addresses them, then drops them.
    static void Discard(std::unique_ptr<SContents> contents, CDrawD3DPluginManager* plugins);

    const CLLPartsFactory* m_factory;
    IGUIEngineService* m_activityService;
    std::unique_ptr<SContents> m_contents;
};

} // namespace partsengine
