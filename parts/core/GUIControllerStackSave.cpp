#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/LoadedChildLists.h"

#include <algorithm>

namespace partsengine {

namespace {

void SaveController(const CGUIController& controller, fileimage::CFileImageMaker& maker)
{
    const CGUIComponent* auxiliary = controller.GetAuxiliaryPart();
    maker.WriteInt32(auxiliary ? auxiliary->GetNumber() : 0);
    maker.WriteInt32(controller.GetRootNumber());
    controller.GetInputController().Save(maker);
}

} // namespace

bool CGUIControllerStack::Save(fileimage::CFileImageMaker& maker, bool savableOnly) const
{
    if (!m_base)
        return false;
    maker.WriteInt32(m_inputDepth);
    maker.WriteString(m_stackText);
    if (!(savableOnly ? m_list.SaveSavable(maker) : m_list.SaveAll(maker)))
        return false;
    maker.WriteInt32(m_current ? m_current->GetRootNumber() : 0);
    SaveController(*m_base, maker);
    maker.WriteInt32(static_cast<std::int32_t>(m_stacked.size()));
    for (const auto& controller : m_stacked)
        SaveController(*controller, maker);
    return true;
}

bool CGUIControllerStack::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    Clear();
    // Parts read or made meanwhile must not hang under a layer.
    m_list.SetControllerStack(nullptr);
    const bool loaded = LoadLayers(version, reader);
    m_list.SetControllerStack(this);
    return loaded;
}

bool CGUIControllerStack::ReadLayerNumbers(fileimage::CFileImageAnalyser& reader, std::vector<int>& taken,
                                           int& auxiliary, int& root)
{
    std::int32_t numbers[2] = {};
    if (!reader.ReadInt32(numbers[0]) || !reader.ReadInt32(numbers[1]))
        return false;
    for (const std::int32_t number : numbers) {
        // Two layers sharing a part would each let it go as theirs.
        if (number < 1 || std::find(taken.begin(), taken.end(), number) != taken.end())
            return false;
        taken.push_back(number);
    }
    auxiliary = numbers[0];
    root = numbers[1];
    return true;
}

bool CGUIControllerStack::LoadLayers(int version, fileimage::CFileImageAnalyser& reader)
{
    std::int32_t depth = 0;
    if (version >= 10 && !reader.ReadInt32(depth))
        return false;
    m_inputDepth = depth;
    if (version >= 3) {
        if (!reader.ReadCString(m_stackText))
            return false;
    } else {
        std::int32_t text = 0;
        if (!reader.ReadInt32(text))
            return false;
        m_stackText = FormatString("%05d", text);
    }
    std::int32_t current = 0;
    CLoadedChildLists childLists;
    if (!m_list.Load(version, reader, childLists) || !reader.ReadInt32(current))
        return false;
    // Child lists that loop or run deeper than a tree may would take the
    // walks over the parts with them, from whichever part they start.
    if (!childLists.Within(CGUIComponentTreeUnit::kMaxTreeDepth))
        return false;

    std::vector<int> taken;
    int auxiliary = 0;
    int root = 0;
    if (!ReadLayerNumbers(reader, taken, auxiliary, root))
        return false;
    m_base.reset(CreateController(auxiliary, root));
    m_base->NameLayerParts();
    if (!m_base->GetInputController().Load(reader))
        return false;
    // No stacked layer is the state of a stack that no one has asked for its
    // current layer yet (a script that saves before anything else): the
    // stack makes the top layer when first asked, after a load as before.
    std::int32_t count = 0;
    if (!reader.ReadInt32(count) || count < 0 || count > kMaxControllers)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ReadLayerNumbers(reader, taken, auxiliary, root))
            return false;
        InsertController(auxiliary, root, -1);
        if (!m_stacked.back()->GetInputController().Load(reader))
            return false;
    }

    // The stored parent numbers give way to the child lists: every part
    // starts loose, and the layers take their trees back from their roots,
    // each child once and never above itself. Trees that list each part
    // once are linked as they are listed.
    const auto loosen = [this] {
        m_list.VisitComponents([](CGUIComponent& part) {
            part.EditModel().parentNumber = 0;
            // The walks from the roots that follow meet the parts in tree
            // order: what they read is asked for here, all at once.
            part.PrefetchTreeLinks();
        });
    };
    loosen();
    bool linked = m_base->GetRoot()->GetTreeUnit().LinkPartsListedOnce();
    for (std::size_t i = 0; linked && i < m_stacked.size(); ++i)
        linked = m_stacked[i]->GetRoot()->GetTreeUnit().LinkPartsListedOnce();
    if (!linked) {
        loosen();
        m_base->GetRoot()->RelinkChildren();
        for (const auto& controller : m_stacked)
            controller->GetRoot()->RelinkChildren();
    }
    m_current = current != 0 ? FindController(current) : nullptr;
    return true;
}

} // namespace partsengine
