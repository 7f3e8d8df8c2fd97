// The activity file: its writer and the three passes of its reader.
#include "data/exfile/EXReaderCreators.h"
#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIModelKeys.h"
#include "parts/core/GUIScene.h"
#include "parts/flat/activity/ActivityData.h"
#include "parts/flat/activity/ActivityKeys.h"
#include "parts/flat/activity/ActivityNodes.h"

#include <climits>

namespace partsengine {

using namespace activitykeys;

namespace {

// One nesting level of the file. A root part's name line carries it once, that part's own values
// twice, and the names of its children three times, because WriteBlock adds it once for the inner
// lines and once more for the child blocks.
constexpr char kDepth[] = "*\t";

void AppendStringLine(std::string& out, const char* key, const std::string& value)
{
    out += key;
    out += " = ";
    out += exfile::QuoteEXString(value);
    out += "\r\n";
}

// Both states are written out, though AddPart counts a missing flag as 0 and only an exact 1 as
// set.
void AppendFlagLine(std::string& out, const std::string& prefix, const char* key, bool on)
{
    out += prefix;
    out += key;
    out += on ? " = 1\r\n" : " = 0\r\n";
}

// A part left hidden in the editor is skipped with its subtree, unless
// hidden parts are asked for.
bool IsSkipped(IEXTreeReader* node, bool includeHidden)
{
    // A missing key reads as 1, so a part without it is kept; any other value skips it. All three
    // passes must apply this same test, because a part skipped by CreateParts has no number for
    // the later passes to find.
    return !includeHidden && node && common::CEXTreeReader(node).GetInt(modelkeys::kKeyShownInEditor, 1) != 1;
}

// Each child of a part node, in its child list's order, with its node.
template <class Function>
bool ForEachChild(IEXTreeReader* node, Function&& function)
{
    // Stops at the first child for which the function returns false and hands that failure up
    // through the recursion.
    for (const std::string& name : activitynodes::GetChildNames(node)) {
        if (!function(name, activitynodes::FindChildNode(node, name)))
            return false;
    }
    return true;
}

} // namespace

// Lives only for one ReadEX call. The passes take it as const, yet can still set the reason, since
// refusal is a reference to the caller's string.
struct CActivityData::SReadContext {
    int partsVersion;
    int version;
    CGUIScene* scene;
    bool includeHidden;
    std::string& refusal;
};

// --- Writer ---

bool CActivityData::WriteEXText(std::string& out, CGUIScene* scene) const
{
    if (!scene)
        return false;
    out += FormatString("%s = %d\r\n\r\n", kPartsVersion, kWrittenPartsVersion);
    out += FormatString("%s = %d\r\n\r\n", kVersion, kWrittenVersion);
    if (!m_endKeys.empty()) {
        out += kEndKeys;
        out += " = [";
        // Every key is followed by a comma, the last one too: keys 3 and 10 give "[3, 10, ]". The
        // set yields them in ascending order.
        for (const int key : m_endKeys)
            out += FormatString("%d, ", key);
        out += "]\r\n\r\n";
    }
    std::string tree;
    // The result is tested only after the tree text has been appended, so on false the output may
    // end in the middle of the tree. Callers must not use the text then.
    const bool written = WriteTree(tree, scene);
    // A node needs a part below it to be read back: an activity without
    // parts is written without the node, which reads as no parts.
    if (!tree.empty()) {
        out += kActivity;
        out += "\r\n";
        out += tree;
    }
    if (!written)
        return false;
    out += "\r\n";
    AppendStringLine(out, kExtension, m_extension);
    out += "\r\n";
    AppendStringLine(out, kBackgroundImage, m_backgroundImage);
    out += "\r\n";
    return true;
}

// Starts a block only for the roots, in name order; WriteBlock reaches the other parts through
// their parents.
bool CActivityData::WriteTree(std::string& out, CGUIScene* scene) const
{
    CGUIComponentList& list = scene->GetStack().GetList();
    for (const auto& [name, number] : m_names) {
        // A listed part is written even when it went: it is made again,
        // empty.
        CGUIComponent* part = list.GetComponent(number);
        if (!part)
            return false;
        // A part whose parent is listed here is left to that parent's block. One whose parent lies
        // outside the activity counts as a root, since the file could not name that parent.
        if (HasPartNumber(part->GetModel().parentNumber))
            continue;
        if (!WriteBlock(out, scene, number, kDepth))
            return false;
    }
    return true;
}

// Writes one part and, by recursion, everything below it. The number must be listed in the
// activity: WriteTree takes it from the names and CollectChildNumbers drops unlisted children, so
// the name is found.
bool CActivityData::WriteBlock(std::string& out, CGUIScene* scene, int number, const std::string& prefix) const
{
    const CGUIComponent* part = scene->GetStackConst().GetListConst().FindComponent(number);
    if (!part)
        return false;
    const std::string name = GetPartName(number);
    out += "\r\n";
    out += prefix;
    out += exfile::QuoteEXString(name);
    out += "\r\n";
    const std::string inner = prefix + kDepth;
    // Links go into the file as names, because every read gives the parts newly allocated numbers.
    // A link to a part outside the activity is written as an empty name.
    if (!part->WriteEXText(inner, out, [this](int linked) { return GetPartName(linked); }))
        return false;
    AppendFlagLine(out, inner, kClosed, IsClosed(name));
    AppendFlagLine(out, inner, kLocked, IsLocked(name));
    std::vector<int> children;
    if (!CollectChildNumbers(children, number, scene))
        return false;
    // A part without children gets neither the child list nor the children node.
    if (children.empty())
        return true;
    out += inner;
    out += kChildList;
    out += " = [";
    // The names are listed apart from the blocks because ForEachChild follows this list's order
    // when the file is read.
    for (const int child : children) {
        out += exfile::QuoteEXString(GetPartName(child));
        out += ", ";
    }
    out += "]\r\n";
    out += inner;
    out += kChildren;
    out += "\r\n";
    const std::string childPrefix = inner + kDepth;
    for (const int child : children) {
        if (!WriteBlock(out, scene, child, childPrefix))
            return false;
    }
    return true;
}

// Keeps the order of the model's child list. With children 5, 6 and 7, where 6 is not listed in
// the activity and 7 names another parent, only 5 is returned.
bool CActivityData::CollectChildNumbers(std::vector<int>& out, int number, CGUIScene* scene) const
{
    const CGUIComponent* part = scene ? scene->GetStackConst().GetListConst().FindComponent(number) : nullptr;
    if (!part)
        return false;
    out.clear();
    // Only children that name this part their parent: a part is written
    // once, under the one parent it has, and the blocks nest as deep as
    // the tree and no deeper.
    const CGUIComponentList& list = scene->GetStackConst().GetListConst();
    for (const int child : part->GetModel().GetChildNumbers()) {
        const CGUIComponent* linked = HasPartNumber(child) ? list.FindComponent(child) : nullptr;
        if (linked && linked->GetModel().parentNumber == number)
            out.push_back(child);
    }
    return true;
}

// --- Reader ---

IEXReader* CActivityData::OpenFile(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene,
                                   std::string& refusal)
{
    if (!scene) {
        refusal = kNoScene;
        return nullptr;
    }
    // The reader takes its size as an int, so a larger size has to be refused before the cast
    // below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        refusal = kFileTooLarge;
        return nullptr;
    }
    std::string failure;
    IEXReader* reader = CreateEXReaderFromMemory(bytes, static_cast<int>(size), &failure);
    if (!reader) {
        // The analysis' lines, the line and what it expected among them, as
        // one line of the log.
        refusal.clear();
        // Runs of line breaks become one space, and leading or trailing ones vanish: "a\n\nb\n"
        // ends up as "a b".
        for (char c : failure) {
            if (c != '\n')
                refusal += c;
            else if (!refusal.empty() && refusal.back() != ' ')
                refusal += ' ';
        }
        while (!refusal.empty() && refusal.back() == ' ')
            refusal.pop_back();
    }
    return reader;
}

bool CActivityData::ReadEX(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene, bool includeHidden,
                           std::string* refusal)
{
    std::string unused;
    // The passes set the reason without asking whether anyone wants it, so a local string takes it
    // when the caller gave none.
    std::string& why = refusal ? *refusal : unused;
    IEXReader* reader = OpenFile(bytes, size, scene, why);
    if (!reader)
        return false;
    const common::CEXTreeReader root(reader);
    const SReadContext context{root.GetInt(kPartsVersion, 0), root.GetInt(kVersion, 0), scene, includeHidden, why};
    AddEndKeys(reader);
    bool read = ReadTree(root.GetTree(kActivity), context);
    // The extension and the background image are taken over only once all parts are read. End keys
    // and parts added before a failure stay in the activity, and the caller has to clean up.
    if (read) {
        SetExtension(root.GetString(kExtension, ""));
        m_backgroundImage = root.GetString(kBackgroundImage, "");
    }
    // Released last and on both outcomes, since the nodes walked by the passes come from this
    // reader.
    reader->Release();
    return read;
}

bool CActivityData::ReadTree(IEXTreeReader* node, const SReadContext& context)
{
    // No activity node means no parts and is no failure; WriteEXText leaves the node out for an
    // activity without parts.
    if (!node)
        return true;
    const common::CEXTreeReader tree(node);
    const int count = tree.GetTreeCount();
    std::vector<std::pair<std::string, IEXTreeReader*>> roots;
    roots.reserve(count);
    // The roots are looked up once, so that each pass visits the same nodes in the same order.
    for (int i = 0; i < count; ++i) {
        std::string name = tree.GetTreeName(i);
        IEXTreeReader* root = activitynodes::FindNode(node, name);
        roots.emplace_back(std::move(name), root);
    }
    // Each pass covers the whole tree before the next begins. A part may link to one that stands
    // later in the file: if A names B, reading A right after making it would find number 0 for B.
    // Once CreateParts is done, every kept name has its number. Check boxes are attached last,
    // when all parts have been read.
    for (const auto pass : {&CActivityData::CreateParts, &CActivityData::ReadParts,
                            &CActivityData::AttachRadioButtonBoxes}) {
        for (const auto& [name, root] : roots) {
            if (!(this->*pass)(name, root, context))
                return false;
        }
    }
    return true;
}

// Makes the parent first, then each child with its whole subtree, and links a child only after its
// own call has succeeded.
bool CActivityData::CreateParts(const std::string& name, IEXTreeReader* node, const SReadContext& context)
{
    if (IsSkipped(node, context.includeHidden))
        return true;
    if (!AddNewPart(node, context.scene, name, context.refusal))
        return false;
    const int number = GetPartNumber(name);
    return ForEachChild(node, [&](const std::string& child, IEXTreeReader* childNode) {
        if (!CreateParts(child, childNode, context))
            return false;
        // A child the skip rule left out has no number and no part.
        const int childNumber = GetPartNumber(child);
        if (context.scene->PartExists(childNumber))
            LinkChild(context.scene, number, childNumber);
        return true;
    });
}

bool CActivityData::AddNewPart(IEXTreeReader* node, CGUIScene* scene, const std::string& name,
                               std::string& refusal)
{
    common::CIDManager& numbers = scene->GetStack().GetList().GetNumberAllocator();
    const int number = numbers.Allocate();
    if (AddPart(node, scene, number, name))
        return true;
    // No part took the number.
    numbers.Free(number);
    // Whether the name is still listed tells the two failures apart. AddPart leaves a name alone
    // that was there before, but takes its own entry back when the scene makes no part.
    refusal = FormatString(HasPartName(name) ? kNameTwice : kNoPartMade, name.c_str());
    return false;
}

bool CActivityData::AddPart(IEXTreeReader* node, CGUIScene* scene, int number, const std::string& name)
{
    if (!scene || !AddPartName(name, number))
        return false;
    if (!scene->CreatePart(number)) {
        // Undoes the entry made above. RemovePartName would not do here, as it also puts the name
        // among the removed names.
        EraseName(m_names.find(name));
        return false;
    }
    const common::CEXTreeReader tree(node);
    if (tree.GetInt(kClosed, 0) == 1)
        AddClosedName(name);
    if (tree.GetInt(kLocked, 0) == 1)
        AddLockedName(name);
    return true;
}

void CActivityData::LinkChild(CGUIScene* scene, int parentNumber, int childNumber) const
{
    CGUIComponent* parent = scene->GetComponent(parentNumber);
    // The number enters the model only if the tree unit accepted the child, so a refused link does
    // not appear in the model's child list.
    if (parent && parent->GetTreeUnit().AddChild(childNumber))
        parent->EditModel().AppendChildNumber(childNumber);
}

bool CActivityData::ReadParts(const std::string& name, IEXTreeReader* node, const SReadContext& context)
{
    if (IsSkipped(node, context.includeHidden))
        return true;
    const int number = GetPartNumber(name);
    if (!ReadPart(context.partsVersion, context.version, node, context.scene, number)) {
        context.refusal = FormatString(kPartNotRead, name.c_str());
        return false;
    }
    // ReadPart succeeds only when the scene has this part, so the pointer is not tested again. The
    // comment is set to the name the activity knows the part by.
    context.scene->GetComponent(number)->SetComment(name);
    return ForEachChild(node, [&](const std::string& child, IEXTreeReader* childNode) {
        return ReadParts(child, childNode, context);
    });
}

bool CActivityData::ReadPart(int partsVersion, int version, IEXTreeReader* node, CGUIScene* scene, int number) const
{
    CGUIComponent* part = scene ? scene->GetComponent(number) : nullptr;
    // The counterpart of the writer's lookup: names from the file become this activity's numbers.
    // A name that is not listed, such as that of a skipped hidden part, gives 0.
    return part && part->ReadEX(partsVersion, version, node, [this](const std::string& name) {
        return GetPartNumber(name);
    });
}

// This pass has no failure of its own: a part the scene does not have is passed over and its
// children are still visited.
bool CActivityData::AttachRadioButtonBoxes(const std::string& name, IEXTreeReader* node,
                                           const SReadContext& context)
{
    if (IsSkipped(node, context.includeHidden))
        return true;
    if (CGUIComponent* part = context.scene->GetComponent(GetPartNumber(name)))
        part->AttachCheckBoxes();
    return ForEachChild(node, [&](const std::string& child, IEXTreeReader* childNode) {
        return AttachRadioButtonBoxes(child, childNode, context);
    });
}

} // namespace partsengine
