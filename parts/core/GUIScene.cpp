/*
 * Runs one scene by passing frame updates and part lookups to the layer stack, message lists and
 * activities kept together in SContents. A load can swap that block as a whole, so references
 * obtained from it should not be held across one.
 */
#include "parts/core/GUIScene.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngineService.h"

namespace partsengine {

CGUIScene::CGUIScene(const CLLPartsFactory* factory, IGUIEngineService* activities)
    : m_factory(factory), m_activityService(activities),
      m_contents(std::make_unique<SContents>(factory, activities))
{
}

CGUIScene::~CGUIScene() = default;

// The stack keeps to the messages of its own block; they are declared before it, so they are built
// first and destroyed last.
CGUIScene::SContents::SContents(const CLLPartsFactory* factory, IGUIEngineService* activityService)
    : stack(&messages, factory), activities(activityService ? activityService->MakeActivityRegistry() : nullptr)
{
}

CGUIScene::SContents::~SContents()
{
    // The activities go without their parts, which the stack lets go of.
    activities.reset();
    // Cleared before the message lists, so that messages added while the parts go are dropped as
    // well.
    stack.Clear();
    messages.Clear(CGUIMessageList::EList::Queue);
    messages.Clear(CGUIMessageList::EList::Pending);
}

void CGUIScene::Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    // Runs before the flush, so messages held back during this update reach the queue in the same
    // frame.
    GetStack().Update(t0, t1, messageWindowShown, effect1, effect2);
    GetMessages().FlushPending();
}

bool CGUIScene::PartExists(int number) const
{
    return GetStackConst().GetListConst().FindComponent(number) != nullptr;
}

CGUIComponent* CGUIScene::GetComponentUnlessBlocked(int number)
{
    // The block test must come first, because GetComponent creates a part that does not exist.
    return GetStack().IsAccessBlocked(number) ? nullptr : GetComponent(number);
}

void CGUIScene::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    GetStackConst().ForEachComponent(function);
}

bool CGUIScene::RemoveActivity(const std::string& name, std::vector<int>& userValues)
{
    IActivityRegistry* activities = GetActivities();
    return activities && activities->RemoveActivity(name, userValues, this);
}

int CGUIScene::GetPartUserValue(int number) const
{
    const CGUIComponent* part = GetStackConst().GetListConst().FindComponent(number);
    // A part whose own value is -1 gives the same answer as a missing one; PartExists tells them
    // apart.
    return part ? part->GetModel().userValue : -1;
}

} // namespace partsengine
