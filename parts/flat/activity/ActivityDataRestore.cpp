// The restore: after a parts-state load, an activity's parts are brought in
// line with its file as it is now.
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReader.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIScene.h"
#include "parts/flat/activity/ActivityData.h"
#include "parts/flat/activity/ActivityKeys.h"
#include "parts/flat/activity/ActivityNodes.h"

#include <map>

namespace partsengine {

using namespace activitykeys;

namespace {

// Where a part's node is in the file, and the name of the part whose
// "子パーツ" node holds it (none for a root).
struct SNodePlace {
    IEXTreeReader* node = nullptr;
    // Copied: the places of kept parents leave the map.
    std::string parent;
    bool hasParent = false;
};
using NodePlaces = std::map<std::string, SNodePlace>;

// Every part node below the node, depth first; for a name that occurs twice
// the first place stays. The parents are kept as the nodes are walked, so
// a name holding a "." finds its own node and its own parent.
void CollectNodePaths(IEXTreeReader* node, NodePlaces& places, const SNodePlace& parent)
{
    const common::CEXTreeReader tree(node);
    const int count = tree.GetTreeCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = tree.GetTreeName(i);
        IEXTreeReader* child = activitynodes::FindNode(node, name);
        const auto [entry, added] = places.emplace(name, SNodePlace{child, parent.parent, parent.hasParent});
        if (added && child)
            CollectNodePaths(common::CEXTreeReader(child).GetTree(kChildren), places, SNodePlace{nullptr, name, true});
    }
}

} // namespace

bool CActivityData::Restore(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene, std::string* refusal)
{
    std::string unused;
    std::string& why = refusal ? *refusal : unused;
    IEXReader* reader = OpenFile(bytes, size, scene, why);
    if (!reader)
        return false;
    // The whole file is the extension the script reads from now on.
    reader->AddRef();
    RegisterExtensionReader(reader);
    const common::CEXTreeReader root(reader);
    // A file without the node holds no parts (as an activity without parts
    // is written).
    IEXTreeReader* activity = root.GetTree(kActivity);
    const int partsVersion = root.GetInt(kPartsVersion, 0);
    const int version = root.GetInt(kVersion, 0);
    m_endKeys.clear();
    AddEndKeys(reader);

    NodePlaces places;
    if (activity)
        CollectNodePaths(activity, places, SNodePlace{});
    CGUIControllerStack& stack = scene->GetStack();
    for (auto entry = m_names.begin(); entry != m_names.end();) {
        const auto place = places.find(entry->first);
        if (place != places.end()) {
            // Kept as the parts state made it.
            places.erase(place);
            ++entry;
            continue;
        }
        const int number = entry->second;
        EraseName(entry++);
        if (!stack.IsAccessBlocked(number))
            stack.GetList().DeleteComponent(number);
    }
    for (const std::string& name : m_removedNames)
        places.erase(name);

    // What is left is new: made, linked, read, and the radio-button boxes
    // attached, each step over all of them.
    bool restored = true;
    for (const auto& [name, place] : places) {
        if (!AddNewPart(place.node, scene, name, why)) {
            restored = false;
            break;
        }
    }
    for (auto it = places.begin(); restored && it != places.end(); ++it) {
        const int number = GetPartNumber(it->first);
        // A parent the activity does not list (its name was removed) gets
        // no new child.
        if (it->second.hasParent && HasPartName(it->second.parent))
            LinkChild(scene, GetPartNumber(it->second.parent), number);
        for (const std::string& child : activitynodes::GetChildNames(it->second.node)) {
            // Only children the activity lists: 0 is no part.
            if (HasPartName(child))
                LinkChild(scene, number, GetPartNumber(child));
        }
    }
    for (auto it = places.begin(); restored && it != places.end(); ++it) {
        restored = ReadPart(partsVersion, version, it->second.node, scene, GetPartNumber(it->first));
        if (!restored)
            why = FormatString(kPartNotRead, it->first.c_str());
    }
    for (auto it = places.begin(); restored && it != places.end(); ++it) {
        if (CGUIComponent* part = scene->GetComponent(GetPartNumber(it->first)))
            part->AttachCheckBoxes();
    }
    reader->Release();
    return restored;
}

} // namespace partsengine
