#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIView.h"
#include "parts/sprites/Sprite.h"

namespace partsengine {

bool CGUIComponentList::Save(fileimage::CFileImageMaker& maker,
                             const std::function<bool(const CGUIComponent&)>& accept) const
{
    if (!m_alphaClippers.Save(maker))
        return false;
    std::vector<int> numbers;
    CollectNumbers(numbers);
    maker.WriteInt32(static_cast<std::int32_t>(numbers.size()));
    for (const int number : numbers) {
        const CGUIComponent* part = FindComponent(number);
        const bool accepted = accept(*part);
        maker.WriteInt32(accepted ? 1 : 0);
        if (!accepted)
            continue;
        maker.WriteInt32(number);
        part->GetModel().Save(maker);
        maker.WriteInt32(part->GetViewKind());
        if (!part->GetView()->Save(maker))
            return false;
    }
    return true;
}

bool CGUIComponentList::SaveAll(fileimage::CFileImageMaker& maker) const
{
    return Save(maker, [](const CGUIComponent&) { return true; });
}

bool CGUIComponentList::SaveSavable(fileimage::CFileImageMaker& maker) const
{
    return Save(maker, [this](const CGUIComponent& part) { return IsSavable(part); });
}

bool CGUIComponentList::IsSavable(const CGUIComponent& part) const
{
    if (part.GetKind(1) == kSprite3DLayer)
        return false;
    // Parents never loop: a loaded tree takes its parents from the relinked
    // child lists, and the tree operations refuse cycles.
    for (const CGUIComponent* walk = &part; walk; walk = walk->GetParent()) {
        if (!walk->GetModel().savable)
            return false;
    }
    return true;
}

bool CGUIComponentList::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    Clear();
    std::int32_t count = 0;
    if (!m_alphaClippers.Load(reader) || !reader.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t flag = 0;
        if (!reader.ReadInt32(flag))
            return false;
        if (flag == 0)
            continue;
        std::int32_t number = 0;
        // A part below 1 has no place in the list: the record is damaged.
        if (!reader.ReadInt32(number) || number < 1)
            return false;
        CGUIComponent* part = GetComponent(number);
        if (!part || !part->Load(version, reader))
            return false;
    }
    // Radio-button boxes would relink their check boxes here; no widget
    // view keeps links of that kind yet.
    return true;
}

} // namespace partsengine
