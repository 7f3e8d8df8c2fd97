#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsTypeId.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/Sprite.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace partsengine {

namespace {

// Asks for the lines of the bytes from first up to end, to be read.
void PrefetchToRead(const void* first, const void* end)
{
    constexpr std::size_t kLine = 64;
    const char* const last = static_cast<const char*>(end) - 1;
    for (const char* at = static_cast<const char*>(first); at < last; at += kLine)
        __builtin_prefetch(at, 0, 3);
    __builtin_prefetch(last, 0, 3);
}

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
    PrefetchToRead(&part, &part.GetModel() + 1);
}

void PrefetchView(const CGUIComponent& part)
{
    // The first line: the table its calls go through and, in a plain
    // part's view, the pointer to the state.
    const CGUIView* view = part.GetView();
    PrefetchToRead(view, reinterpret_cast<const char*>(view) + 64);
}

void PrefetchState(const CGUIComponent& part)
{
    if (const CGUIPartsView* view = part.GetPartsView())
        PrefetchToRead(&view->GetLLParts(), &view->GetLLParts() + 1);
}

void PrefetchSprites(const CGUIComponent& part)
{
    const CGUIPartsView* view = part.GetPartsView();
    if (!view)
        return;
    // As many lines as a CG sprite has, the kind nearly every state shows.
    for (int state = 0; state < CLLParts::kStateCount; ++state) {
        if (const CSprite* sprite = view->GetLLParts().FindSprite(state))
            PrefetchToRead(sprite, reinterpret_cast<const char*>(sprite) + sizeof(CCGSprite));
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

bool CGUIComponentList::ChildListsWithin(int maxDepth) const
{
    // Depth first without recursion: each part's height (the parts on the
    // longest path down from it) is found once; a part met again while it
    // is still on the path closes a loop. Parts are known by their place in
    // the ascending numbers.
    constexpr int kUnknown = 0;
    constexpr int kOnPath = -1;
    std::vector<int> numbers;
    CollectNumbers(numbers);
    std::vector<int> heights(numbers.size(), kUnknown);
    // Numbers mostly run without gaps from the first one: a number's place
    // is tried there before it is searched for.
    const auto indexOf = [&numbers](int number) -> std::ptrdiff_t {
        const std::size_t guess = std::size_t(std::int64_t(number) - numbers.front());
        if (guess < numbers.size() && numbers[guess] == number)
            return std::ptrdiff_t(guess);
        const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
        return at != numbers.end() && *at == number ? at - numbers.begin() : -1;
    };
    struct SFrame {
        const CGUIComponent* part;
        std::size_t index;
        std::size_t next;
        int height;
    };
    std::vector<SFrame> path;
    for (std::size_t top = 0; top < numbers.size(); ++top) {
        if (heights[top] != kUnknown)
            continue;
        heights[top] = kOnPath;
        path.push_back({FindComponent(numbers[top]), top, 0, 1});
        while (!path.empty()) {
            SFrame& frame = path.back();
            const std::vector<std::int32_t>& children = frame.part->GetModel().GetChildNumbers();
            if (frame.next == children.size()) {
                const int height = frame.height;
                heights[frame.index] = height;
                path.pop_back();
                if (!path.empty())
                    path.back().height = std::max(path.back().height, height + 1);
                continue;
            }
            const int number = children[frame.next++];
            const std::ptrdiff_t child = indexOf(number);
            if (child < 0)
                continue;
            const int known = heights[std::size_t(child)];
            if (known == kUnknown) {
                if (int(path.size()) > maxDepth)
                    return false;
                heights[std::size_t(child)] = kOnPath;
                path.push_back({FindComponent(number), std::size_t(child), 0, 1});
            } else if (known == kOnPath || int(path.size()) + known > maxDepth + 1) {
                return false;
            } else {
                frame.height = std::max(frame.height, known + 1);
            }
        }
    }
    return true;
}

} // namespace partsengine
