#include "parts/core/GUIScene.h"

#include "parts/core/GUIComponent.h"

namespace partsengine {

CGUIScene::CGUIScene(const CLLPartsFactory* factory) : m_stack(&m_messages, factory) {}

CGUIScene::~CGUIScene()
{
    m_stack.Clear();
    m_messages.Clear(CGUIMessageList::EList::Queue);
    m_messages.Clear(CGUIMessageList::EList::Pending);
}

void CGUIScene::Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    m_stack.Update(t0, t1, messageWindowShown, effect1, effect2);
    m_messages.FlushPending();
}

bool CGUIScene::PartExists(int number) const
{
    return m_stack.GetListConst().FindComponent(number) != nullptr;
}

CGUIComponent* CGUIScene::GetComponent(int number)
{
    return m_stack.GetList().GetComponent(number);
}

CGUIComponent* CGUIScene::GetComponentUnlessBlocked(int number)
{
    return m_stack.IsAccessBlocked(number) ? nullptr : GetComponent(number);
}

void CGUIScene::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    m_stack.ForEachComponent(function);
}

int CGUIScene::GetPartUserValue(int number) const
{
    const CGUIComponent* part = m_stack.GetListConst().FindComponent(number);
    return part ? part->GetModel().userValue : -1;
}

} // namespace partsengine
