/*
 * Stands in for another part: the first child number is looked up in the component list on each
 * call, and Update and GetSize work on whatever is found. Nothing found is kept between calls, so
 * a changed child takes effect at the next one. Saving and loading go straight to the model.
 */
#include "parts/widgets/usercomponent/GUIUserComponentView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"

namespace partsengine {

CGUIUserComponentView::CGUIUserComponentView(const CLLPartsFactory* factory, CGUIComponentList* list,
                                             CGUIComponent* part)
    : CGUIWidgetView(factory, list, part), m_list(list)
{
    for (int type = 0; type < kEventTypeCount; ++type) {
        const bool passes =
            type == kEventDragged || type == kEventCreated || type == kEventFixed || type == kEventClosing;
        // SetBlocked takes the opposite of passes, so each type in the range is blocked except
        // dragged, created, fixed and closing.
        m_subject.SetBlocked(type, !passes);
    }
}

CGUIComponent* CGUIUserComponentView::FindContentPart() const
{
    if (!m_part || !m_list)
        return nullptr;
    // A first number of 0 counts as no content, even when later children exist.
    const std::vector<std::int32_t>& children = m_part->GetModel().GetChildNumbers();
    if (children.empty() || children.front() == 0)
        return nullptr;
    return m_list->FindComponent(children.front());
}

void CGUIUserComponentView::Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy)
{
    (void)elapsed, (void)blender, (void)dx, (void)dy;
    // Copied at each update, so that the content follows a later change of the mode. m_part needs
    // no check of its own: FindContentPart answers null without it.
    if (CGUIComponent* content = FindContentPart())
        content->EditModel().originMode = m_part->GetModel().originMode;
    SendCreated();
}

void CGUIUserComponentView::GetSize(int& width, int& height, int state)
{
    (void)state;
    CGUIComponent* content = FindContentPart();
    if (!content) {
        width = height = 200;
        return;
    }
    content->GetView()->GetSize(width, height, 1);
}

bool CGUIUserComponentView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIUserComponentView::WriteEX(const std::string& indent, std::string& out,
                                    const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIUserComponentView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    // Called before the read, so it has happened even when the model refuses the record; ReadEX
    // keeps the same order.
    MarkCreatedSent();
    return m_model.Load(reader);
}

bool CGUIUserComponentView::ReadEX(int context, int version, IEXTreeReader* node,
                                   const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    return m_model.ReadEX(node);
}

} // namespace partsengine
