#include "foundation/common/PrefetchLines.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIView.h"
#include "parts/core/LLParts.h"
#include "parts/core/LoadedChildLists.h"
#include "parts/core/PartsTypeId.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/Sprite.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace partsengine {

namespace {

// A saved scene is some megabytes that have mostly left the cache, and a
// part's record comes from blocks found one through another: the part (its
// view pointer and model), its view, a plain part's state and the state's
// sprites. The walk asks for them a few parts ahead, in stages two parts
// apart, each stage reading only what an earlier one asked for, so that the
// misses of several parts overlap. On 2,000 parts saved between loads this
// halves the walk's time, and the sprites' stage takes 40 % off again when
// each part has two sprites made.
constexpr std::size_t kPartAhead = 8;
constexpr std::size_t kViewAhead = 6;
constexpr std::size_t kStateAhead = 4;
constexpr std::size_t kSpritesAhead = 2;

void PrefetchPart(const CGUIComponent& part)
{
    // The view pointer comes before the model.
    common::PrefetchLinesToRead(&part, &part.GetModel() + 1);
}

void PrefetchView(const CGUIComponent& part)
{
    // The first line: the table its calls go through and, in a plain
    // part's view, the pointer to the state.
    const CGUIView* view = part.GetView();
    common::PrefetchLinesToRead(view, reinterpret_cast<const char*>(view) + 64);
}

void PrefetchState(const CGUIComponent& part)
{
    if (const CGUIPartsView* view = part.GetPartsView())
        common::PrefetchLinesToRead(&view->GetLLParts(), &view->GetLLParts() + 1);
}

void PrefetchSprites(const CGUIComponent& part)
{
    const CGUIPartsView* view = part.GetPartsView();
    if (!view)
        return;
    // As many lines as a CG sprite has, the kind nearly every state shows.
    for (int state = 0; state < CLLParts::kStateCount; ++state) {
        if (const CSprite* sprite = view->GetLLParts().FindSprite(state))
            common::PrefetchLinesToRead(sprite, reinterpret_cast<const char*>(sprite) + sizeof(CCGSprite));
    }
}

struct SSavedPart {
    int number;
    const CGUIComponent* part;
};

} // namespace

bool CGUIComponentList::Save(fileimage::CFileImageMaker& maker,
                             const std::function<bool(const CGUIComponent&)>& accept) const
{
    if (!m_alphaClippers.Save(maker))
        return false;
    std::vector<SSavedPart> parts;
    parts.reserve(GetCount());
    VisitNumberedComponents([&parts](int number, const CGUIComponent& part) { parts.push_back({number, &part}); });
    maker.WriteInt32(static_cast<std::int32_t>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i + kPartAhead < parts.size())
            PrefetchPart(*parts[i + kPartAhead].part);
        if (i + kViewAhead < parts.size())
            PrefetchView(*parts[i + kViewAhead].part);
        if (i + kStateAhead < parts.size())
            PrefetchState(*parts[i + kStateAhead].part);
        if (i + kSpritesAhead < parts.size())
            PrefetchSprites(*parts[i + kSpritesAhead].part);
        const CGUIComponent& part = *parts[i].part;
        const bool accepted = accept(part);
        maker.WriteInt32(accepted ? 1 : 0);
        if (!accepted)
            continue;
        maker.WriteInt32(parts[i].number);
        part.GetModel().Save(maker);
        maker.WriteInt32(part.GetViewKind());
        if (!part.GetView()->Save(maker))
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

bool CGUIComponentList::Load(int version, fileimage::CFileImageAnalyser& reader, CLoadedChildLists& childLists)
{
    Clear();
    std::int32_t count = 0;
    if (!m_alphaClippers.Load(reader) || !reader.ReadInt32(count))
        return false;
    // A part's record takes more than two words: a damaged count reserves
    // no more than the image could hold.
    childLists.Reset(std::min(std::size_t(std::max(count, 0)), reader.Remaining() / 8));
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
        childLists.Add(number, part->GetModel().GetChildNumbers());
    }
    childLists.TakeFromListIfUnordered(*this);
    // Now that every part exists, the radio-button boxes find their check
    // boxes (which may change the kind of other parts).
    std::vector<int> boxes;
    VisitComponents([&boxes](const CGUIComponent& part) {
        if (part.GetViewOfKind(kPartsRadioButtonBox))
            boxes.push_back(part.GetNumber());
    });
    for (const int number : boxes) {
        if (CGUIComponent* box = FindComponent(number))
            box->AttachCheckBoxes();
    }
    return true;
}

} // namespace partsengine
