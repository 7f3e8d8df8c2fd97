/*
 * Brings a program's global variables back from a save file, and reads the log text kept in one.
 * Load has the file read into flat tables whose records refer to one another by index, matches the
 * saved globals to the program's by second name and type, checks each match, and only then writes
 * to the pages. Fits decides whether a value is taken or passed over, Check whether its indexes
 * hold, and Restore follows the same types to write it. These steps share the tables, the program
 * and the page table as members, so they depend on this order.
 */
#include "vm/tarnvm/GlobalLoader.h"

#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/MemoryFileCompress.h"
#include "vm/tarnvm/PageTable.h"

#include <unordered_map>

namespace tarnvm {

using namespace globalsave;

namespace {

// Arrays that a record may make above its innermost level. Those levels
// cost no bytes in the file, so without a bound a few bytes could ask for
// billions of pages.
constexpr std::int64_t kMaxOuterArrays = 1 << 20;

// The member of the struct whose second name is `name` (the first of them).
int FindMember(const SStruct& record, const std::string& name)
{
    // Callers take -1 to mean that the program has no such member now, and pass over the saved
    // value.
    for (std::size_t i = 0; i < record.members.size(); ++i) {
        if (record.members[i].secondName.Get() == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Reads n int32 (the count first); the count is checked against what is
// left before anything is reserved.
bool ReadInts(CReadFile& reader, std::vector<std::int32_t>& values)
{
    std::int32_t count = 0;
    // Dividing the bytes left avoids the overflow that count * 4 could have: with 10 bytes left a
    // count of 2 passes and 3 fails. The reads below therefore cannot run short, and their results
    // need no test.
    if (!reader.ReadInt32(count) || count < 0 || count > reader.GetRemaining() / 4)
        return false;
    values.resize(static_cast<std::size_t>(count));
    for (std::int32_t& value : values)
        reader.ReadInt32(value);
    return true;
}

// A section starts at its offset when that lies inside the image, else
// where the last one ended.
void SeekSection(CReadFile& reader, std::int32_t offset)
{
    // An offset equal to the size is outside too: in an image of 100 bytes, 99 moves the reader
    // and 100 leaves it where it is.
    if (offset >= 0 && offset < reader.GetSize())
        reader.Seek(offset);
}

} // namespace

// Sets `count` to the number of globals restored, and only once all of them are; on every other
// way out it stays 0. A save of another group counts as success with nothing restored.
bool CGlobalLoader::Load(const std::string& group, const std::string& key, const std::string& fileName,
                         std::int32_t& count, const CAinFile& program, CPageTable& table)
{
    count = 0;
    std::string savedGroup;
    if (!ReadImage(savedGroup, key, fileName))
        return false;
    // An empty group name on either side matches any group.
    if (!savedGroup.empty() && !group.empty() && savedGroup != group) {
        m_tables.Clear();
        return true;
    }
    const std::int32_t globalPage = table.GetGlobalPageNumber();
    if (!table.GetGlobalPage(globalPage))
        return false;
    // The first instance is the root of the save: its values are indexes into the table of
    // globals, not into the table of values as for the other instances.
    if (m_tables.instances.empty())
        return ReportUnreadable(fileName);
    m_program = &program;
    m_table = &table;

    std::unordered_map<std::string, std::int32_t> saved;
    for (std::int32_t index : m_tables.instances.front().values) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_tables.globals.size())
            return ReportUnreadable(fileName);
        // emplace keeps the first record when a name occurs twice.
        saved.emplace(m_tables.globals[static_cast<std::size_t>(index)].name, index);
    }

    // The saved record for each global of the program that takes one.
    const std::vector<SVariable>& variables = program.Globals();
    std::vector<std::pair<std::size_t, const SGlobalRecord*>> matches;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const SVariable& variable = variables[i];
        if (variable.secondName.IsEmpty())
            continue;
        // The page may have fewer slots than the program has globals, so a named global without a
        // slot ends the load before anything is written.
        if (static_cast<int>(i) >= table.GetGlobalPage(globalPage)->GetVarCount())
            return false;
        const auto found = saved.find(variable.secondName.Get());
        if (found == saved.end())
            continue;
        const SGlobalRecord& record = m_tables.globals[static_cast<std::size_t>(found->second)];
        // A global whose type has changed since the save keeps its present value, and the load
        // goes on.
        if (!Fits(record.type, record.value, variable.type))
            continue;
        // All checks are done in this loop, before the first value is written, so a damaged record
        // found here leaves every global as it was.
        if (!Check(record.value, variable.type, 0))
            return ReportUnreadable(fileName);
        // The pointer goes into m_tables.globals, so that table must stay unchanged until the
        // restoring loop is done.
        matches.emplace_back(i, &record);
    }

    std::int32_t restored = 0;
    for (const auto& [index, record] : matches) {
        // Looked up for every global: restoring may run script code.
        CGlobalPage* globals = table.GetGlobalPage(globalPage);
        // Read before it is restored because for a string, struct or array the slot holds a page
        // number: Restore fills that page and leaves the number alone. For a plain type the saved
        // word replaces it.
        std::int32_t value = 0;
        if (!globals || !globals->GetVar(static_cast<int>(index), value) ||
            !Restore(record->value, variables[index].type, value, 0) ||
            !table.GetGlobalPage(globalPage)->SetVar(static_cast<int>(index), value))
            return false;
        ++restored;
    }
    m_tables.Clear();
    m_definitions.clear();
    count = restored;
    return true;
}

// Reads the whole file into m_tables and m_definitions, dropping what an earlier file left there.
// The group name is handed back for Load to compare.
bool CGlobalLoader::ReadImage(std::string& group, const std::string& key, const std::string& fileName)
{
    m_tables.Clear();
    m_definitions.clear();
    CReadFile reader;
    if (!m_compress.LoadFile(fileName.c_str(), reader.Buffer()) || reader.GetSize() == 0)
        return false;
    // A key that could be read but was another one has been reported; one
    // that could not be read at all leaves the reader where it was.
    if (!ReadKey(reader, key, fileName))
        return reader.GetPosition() == 0 && ReportUnreadable(fileName);

    // The version decides how long the header is, so the first two words are read ahead and the
    // reader goes back to read the header as a whole.
    const int headerOffset = reader.GetPosition();
    std::int32_t magic = 0;
    std::int32_t version = 0;
    if (!reader.ReadInt32(magic) || !reader.ReadInt32(version) || !reader.Seek(headerOffset))
        return ReportUnreadable(fileName);
    SHeader header;
    if (!header.Read(reader, version < kVersion ? kOldHeaderBytes : kHeaderBytes) || header[Magic] != kMagic)
        return ReportUnreadable(fileName);
    // Tested after the magic number, so that a file of some other kind is reported as unreadable
    // and not as a save of an unsupported version.
    if (version != kOldVersion && version != kVersion)
        return ReportVersion(msg::kVersionUnsupported, version);
    if (!reader.ReadString(group) || !ReadSections(reader, header)) {
        m_tables.Clear();
        m_definitions.clear();
        return ReportUnreadable(fileName);
    }
    return true;
}

// Reads the sections in a fixed order. That order matters where an offset lies outside the image,
// since the section is then read from where the one before it ended.
bool CGlobalLoader::ReadSections(CReadFile& reader, const SHeader& header)
{
    if (header[InstanceCount] < 0 || header[GlobalsCount] < 0 || header[StringCount] < 0 ||
        header[ArrayCount] < 0 || header[ValueCount] < 0)
        return false;

    // Every record takes at least a few bytes, so a loop over a count ends at
    // the first short read however large the count claims to be.
    if (header[InstanceCount] > 0) {
        SeekSection(reader, header[InstanceOffset]);
        for (std::int32_t i = 0; i < header[InstanceCount]; ++i) {
            SInstance instance;
            if (!reader.ReadInt32(instance.definition) || !ReadInts(reader, instance.values))
                return false;
            m_tables.instances.push_back(std::move(instance));
        }
    }
    // Here the offset, not the count, tells whether the section is present.
    if (header[GlobalsOffset] != 0) {
        SeekSection(reader, header[GlobalsOffset]);
        for (std::int32_t i = 0; i < header[GlobalsCount]; ++i) {
            SGlobalRecord global;
            if (!reader.ReadInt32(global.type) || !reader.ReadInt32(global.value) || !reader.ReadString(global.name))
                return false;
            m_tables.globals.push_back(std::move(global));
        }
    }
    if (header[StringCount] > 0) {
        SeekSection(reader, header[StringOffset]);
        for (std::int32_t i = 0; i < header[StringCount]; ++i) {
            std::string text;
            if (!reader.ReadString(text))
                return false;
            m_tables.strings.push_back(std::move(text));
        }
    }
    if (header[ArrayCount] > 0) {
        SeekSection(reader, header[ArrayOffset]);
        for (std::int32_t i = 0; i < header[ArrayCount]; ++i) {
            SArrayRecord record;
            if (!ReadArrayRecord(reader, record))
                return false;
            m_tables.arrays.push_back(std::move(record));
        }
    }
    if (header[ValueCount] > 0) {
        SeekSection(reader, header[ValueOffset]);
        // Checked before the resize, so a false count cannot ask for more memory than the file has
        // bytes to fill.
        if (header[ValueCount] > reader.GetRemaining() / 4)
            return false;
        m_tables.values.resize(static_cast<std::size_t>(header[ValueCount]));
        for (std::int32_t& value : m_tables.values)
            reader.ReadInt32(value);
    }
    // The definitions have no offset in the header and follow directly on the last section read,
    // so they have to be read last.
    return ReadDefinitions(reader);
}

bool CGlobalLoader::ReadArrayRecord(CReadFile& reader, SArrayRecord& record) const
{
    if (!reader.ReadInt32(record.rank))
        return false;
    // A rank of 0 or less has no sizes in the file; WriteArray takes such a record for an array
    // that is empty.
    if (record.rank > 0) {
        if (record.rank > reader.GetRemaining() / 4)
            return false;
        record.sizes.resize(static_cast<std::size_t>(record.rank));
        for (std::int32_t& size : record.sizes)
            reader.ReadInt32(size);
    }
    std::int32_t leafCount = 0;
    if (!reader.ReadInt32(leafCount) || leafCount < 0)
        return false;
    // The leaf count needs no upper bound: a leaf takes at least eight bytes, its count and its
    // element type, so a false count ends at a short read.
    for (std::int32_t i = 0; i < leafCount; ++i) {
        std::int32_t count = 0;
        SLeaf leaf;
        if (!reader.ReadInt32(count) || !reader.ReadInt32(leaf.elementType) || count < 0 ||
            count > reader.GetRemaining() / 4)
            return false;
        leaf.values.resize(static_cast<std::size_t>(count));
        for (std::int32_t& value : leaf.values)
            reader.ReadInt32(value);
        record.leaves.push_back(std::move(leaf));
    }
    return true;
}

bool CGlobalLoader::ReadDefinitions(CReadFile& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // A negative count is read as no definitions at all.
    for (std::int32_t i = 0; i < count; ++i) {
        SDefinition definition;
        std::int32_t members = 0;
        if (!reader.ReadString(definition.name) || !reader.ReadInt32(members) || members < 0)
            return false;
        for (std::int32_t m = 0; m < members; ++m) {
            std::pair<std::int32_t, std::string> member;
            if (!reader.ReadInt32(member.first) || !reader.ReadString(member.second))
                return false;
            // The order of the members is kept because value i of an instance belongs to member i
            // of its definition.
            definition.members.push_back(std::move(member));
        }
        m_definitions.push_back(std::move(definition));
    }
    return true;
}

// False means that the value is passed over, not that the file is damaged. An array index outside
// the table still fits, because Check and WriteArray judge it: negative leaves the array alone,
// too large is an error.
bool CGlobalLoader::Fits(std::int32_t savedType, std::int32_t stored, const CObjType& type) const
{
    if (savedType != type.GetTypeCode())
        return false;
    if (savedType != typecode::Array || stored < 0 || static_cast<std::size_t>(stored) >= m_tables.arrays.size())
        return true;
    // An array retyped since the save would have its values taken for
    // another type's.
    const SArrayRecord& record = m_tables.arrays[static_cast<std::size_t>(stored)];
    const SArrayShape shape = GetArrayShape(type);
    // The depth is one less than the rank: a record of rank 2 fits only an array of depth 1. A
    // rank of 0 or less fits any depth.
    if (record.rank > 0 && record.rank != shape.depth + 1)
        return false;
    for (const SLeaf& leaf : record.leaves) {
        if (leaf.elementType != shape.elementType)
            return false;
    }
    return true;
}

// Gives an instance only when its definition exists, has as many members as the instance has
// values, and each value is an index inside m_tables.values. CheckStruct and RestoreStruct rely on
// this and index without tests of their own.
const SInstance* CGlobalLoader::FindInstance(std::int32_t stored) const
{
    if (stored < 0 || static_cast<std::size_t>(stored) >= m_tables.instances.size())
        return nullptr;
    const SInstance& instance = m_tables.instances[static_cast<std::size_t>(stored)];
    if (instance.definition < 0 || static_cast<std::size_t>(instance.definition) >= m_definitions.size() ||
        m_definitions[static_cast<std::size_t>(instance.definition)].members.size() != instance.values.size())
        return nullptr;
    for (std::int32_t value : instance.values) {
        if (value < 0 || static_cast<std::size_t>(value) >= m_tables.values.size())
            return nullptr;
    }
    return &instance;
}

// Works out how many innermost arrays the sizes call for, or -1 when the record cannot be
// restored. Spare leaves are allowed, missing ones are not.
std::int64_t CGlobalLoader::CountInnermost(const SArrayRecord& record) const
{
    if (record.rank <= 0 || record.sizes.size() != static_cast<std::size_t>(record.rank))
        return -1;
    for (std::int32_t size : record.sizes) {
        if (size < 0)
            return -1;
    }
    std::int64_t arrays = 1;
    for (int level = 0; level < record.rank - 1; ++level) {
        // The sizes are stored innermost first, and sizes[0] is left out because each leaf has its
        // own length. Rank 3 with sizes 4, 3, 2 gives 2, then 2 * 3 = 6 arrays, so six leaves are
        // needed. Testing after each factor keeps the product far below the 64-bit limit.
        arrays *= record.sizes[static_cast<std::size_t>(record.rank - 1 - level)];
        if (arrays > kMaxOuterArrays)
            return -1;
    }
    return arrays <= static_cast<std::int64_t>(record.leaves.size()) ? arrays : -1;
}

bool CGlobalLoader::Check(std::int32_t stored, const CObjType& type, int depth) const
{
    // The indexes come from the file and may lead back to a record already being checked, as with
    // a struct holding an array of its own type; the depth limit ends such a circle.
    if (depth > kMaxNesting)
        return false;
    const std::int32_t code = type.GetTypeCode();
    switch (code) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
    // Slots and delegates pass whatever was stored, since Restore leaves them as they are; so do
    // references in the default case.
    case typecode::Slot:
    case typecode::Delegate:
        return true;
    case typecode::String:
        return stored == kEmptyText || (stored >= 0 && static_cast<std::size_t>(stored) < m_tables.strings.size());
    case typecode::Struct:
        return CheckStruct(stored, type.GetTypeIndex(), depth);
    case typecode::Array:
        return CheckArray(stored, type, depth);
    default:
        return IsReferenceTypeCode(code);
    }
}

// Follows the same matching as RestoreStruct: members that are gone or retyped are passed over,
// and the others must hold all the way down.
bool CGlobalLoader::CheckStruct(std::int32_t stored, std::int32_t structIndex, int depth) const
{
    const auto& structs = m_program->Structs();
    const SInstance* instance = FindInstance(stored);
    if (!instance || structIndex < 0 || static_cast<std::size_t>(structIndex) >= structs.size())
        return false;
    const SStruct& record = structs[static_cast<std::size_t>(structIndex)];
    const SDefinition& definition = m_definitions[static_cast<std::size_t>(instance->definition)];
    for (std::size_t i = 0; i < definition.members.size(); ++i) {
        const int member = FindMember(record, definition.members[i].second);
        const std::int32_t value = m_tables.values[static_cast<std::size_t>(instance->values[i])];
        if (member < 0)
            continue;
        const CObjType& type = record.members[static_cast<std::size_t>(member)].type;
        if (Fits(definition.members[i].first, value, type) && !Check(value, type, depth + 1))
            return false;
    }
    return true;
}

bool CGlobalLoader::CheckArray(std::int32_t stored, const CObjType& type, int depth) const
{
    // A negative index means that no array was stored, and WriteArray then leaves the page
    // untouched.
    if (stored < 0)
        return true;
    if (static_cast<std::size_t>(stored) >= m_tables.arrays.size())
        return false;
    const SArrayRecord& record = m_tables.arrays[static_cast<std::size_t>(stored)];
    if (record.rank <= 0)
        return record.sizes.size() == static_cast<std::size_t>(std::max(record.rank, 0));
    const std::int64_t innermost = CountInnermost(record);
    if (innermost < 0)
        return false;
    const SArrayShape shape = GetArrayShape(type);
    const CObjType element(shape.elementType, shape.structIndex);
    // Any word is a valid number, so there is nothing to look up and the walk over the elements
    // can be left out.
    if (slottype::IsIntValue(shape.elementType) || shape.elementType == typecode::Float)
        return true;
    // Only the leaves that FillArray will use are looked at; spare ones at the end are ignored.
    for (std::int64_t leaf = 0; leaf < innermost; ++leaf) {
        for (std::int32_t value : record.leaves[static_cast<std::size_t>(leaf)].values) {
            if (!Check(value, element, depth + 1))
                return false;
        }
    }
    return true;
}

// `value` comes in as the slot's present word. Plain types overwrite it, strings, structs and
// arrays fill the page it names, and slots, delegates and references leave both the word and its
// target unchanged.
bool CGlobalLoader::Restore(std::int32_t stored, const CObjType& type, std::int32_t& value, int depth)
{
    if (depth > kMaxNesting)
        return false;
    switch (type.GetTypeCode()) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        value = stored;
        return true;
    case typecode::String: {
        CStringPage* page = m_table->GetStringPage(value);
        if (!page)
            return false;
        // An empty string has this marker in place of an index into the strings.
        if (stored == kEmptyText)
            return page->Assign("");
        if (stored < 0 || static_cast<std::size_t>(stored) >= m_tables.strings.size())
            return false;
        return page->Assign(m_tables.strings[static_cast<std::size_t>(stored)].c_str());
    }
    case typecode::Struct:
        return RestoreStruct(stored, value, depth);
    case typecode::Array:
        return WriteArray(value, stored, *m_table);
    case typecode::Slot:
    case typecode::Delegate:
        return true;
    default:
        return IsReferenceTypeCode(type.GetTypeCode());
    }
}

bool CGlobalLoader::RestoreStruct(std::int32_t stored, std::int32_t page, int depth)
{
    CStructPage* object = m_table->GetStructPage(page);
    const SStruct* record = object ? object->GetRecord() : nullptr;
    const SInstance* instance = FindInstance(stored);
    if (!record || !instance)
        return false;
    // Taken before the first member is restored, as that may run script code and `object` is used
    // again after each member.
    const CPageTable::CHold hold(*m_table, page, object);
    const SDefinition& definition = m_definitions[static_cast<std::size_t>(instance->definition)];
    for (std::size_t i = 0; i < definition.members.size(); ++i) {
        const int member = FindMember(*record, definition.members[i].second);
        const std::int32_t saved = m_tables.values[static_cast<std::size_t>(instance->values[i])];
        if (member < 0)
            continue;
        const CObjType& type = record->members[static_cast<std::size_t>(member)].type;
        if (!Fits(definition.members[i].first, saved, type))
            continue;
        // As in Load, the present word is needed first, because it may be the number of the page
        // to fill. Members without a matching saved value are not touched.
        std::int32_t value = 0;
        if (!object->GetVar(member, value) || !Restore(saved, type, value, depth + 1) ||
            !object->SetVar(member, value))
            return false;
    }
    return true;
}

// Replaces the contents of one array page with a saved array. It sets m_table itself, because
// FillArray and Restore work through that member and not through the argument.
bool CGlobalLoader::WriteArray(std::int32_t page, std::int32_t arrayIndex, CPageTable& table)
{
    if (arrayIndex < 0)
        return true;
    if (static_cast<std::size_t>(arrayIndex) >= m_tables.arrays.size())
        return usernotice::Error(msg::kWriteArray);
    const SArrayRecord& record = m_tables.arrays[static_cast<std::size_t>(arrayIndex)];
    // FillArray indexes the sizes by level without a test, so there must be exactly one for each
    // level.
    if (page < 0 || record.sizes.size() != static_cast<std::size_t>(std::max(record.rank, 0)))
        return false;
    CArrayPage* array = table.GetArrayPage(page);
    if (!array)
        return usernotice::Error(msg::kWriteArrayPage);
    m_table = &table;
    const CPageTable::CHold hold(table, page, array);
    // The old contents go first, so for a rank of 0 or less the work is done here and the array
    // stays empty.
    if (!array->Free())
        return false;
    if (record.rank <= 0)
        return true;
    if (array->GetDepth() != record.rank - 1)
        return false;
    // Counts the leaves used so far across the whole array, which is why FillArray takes it by
    // reference.
    std::size_t leaf = 0;
    return FillArray(*array, record, 0, leaf, 0);
}

// Goes through the levels depth first, so the leaves are used in file order. With outer sizes 2
// and 3, leaves 0 to 2 belong to the first outer element and 3 to 5 to the second.
bool CGlobalLoader::FillArray(CArrayPage& array, const SArrayRecord& record, int level, std::size_t& leaf,
                              int depth)
{
    const int width = array.GetSlotWidth();
    if (level == record.rank - 1) {
        // WriteArray does not run Check, so a record with too few leaves has to be caught here.
        if (leaf >= record.leaves.size())
            return false;
        // Each innermost array comes back with its own size, which its leaf
        // holds, not with the one size the record keeps for its level.
        const std::vector<std::int32_t>& values = record.leaves[leaf++].values;
        if (values.empty())
            return true;
        if (!array.Allocate(static_cast<int>(values.size()), false))
            return false;
        const CObjType element(array.GetElementType(), array.GetStructIndex());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // An element may span several slots: with a width of 2, element 3 starts at slot 6.
            // The saved word goes into the first of them.
            const int slot = static_cast<int>(i) * width;
            std::int32_t value = 0;
            if (!array.GetVar(slot, value) || !Restore(values[i], element, value, depth + 1) ||
                !array.SetVar(slot, value))
                return false;
        }
        return true;
    }
    // Level 0 is the outermost and takes the last size: with sizes 4, 3, 2 level 0 has 2 elements
    // and level 1 has 3.
    const std::int32_t size = record.sizes[static_cast<std::size_t>(record.rank - 1 - level)];
    if (size > 0 && !array.Allocate(size, false))
        return false;
    for (int i = 0; i < array.Count(); ++i) {
        CArrayPage* inner = m_table->GetArrayPage(array.GetVarUnchecked(i * width));
        if (!inner || !FillArray(*inner, record, level + 1, leaf, depth + 1))
            return false;
    }
    return true;
}

// Works on its own reader and header, so the tables of a load are not disturbed. A file without a
// log gives true and an empty text.
bool CGlobalLoader::ReadLog(const std::string& key, const std::string& fileName, std::string& text)
{
    text.clear();
    CReadFile reader;
    if (!m_compress.LoadFile(fileName.c_str(), reader.Buffer()))
        return ReportUnreadable(fileName);
    if (reader.GetSize() == 0 || !ReadKey(reader, key, fileName))
        return false;
    SHeader header;
    if (!header.Read(reader, kHeaderBytes) || header[Magic] != kMagic)
        return false;
    // The old version has no log, so the two log fields count only for later ones.
    if (header[Version] <= kOldVersion || header[LogPresent] == 0)
        return true;
    std::int32_t length = 0;
    // The length is held against the bytes left before the text is resized, so a false length
    // cannot ask for a huge buffer.
    if (!reader.Seek(header[LogOffset]) || !reader.ReadInt32(length) || length < 0 ||
        length > reader.GetRemaining())
        return false;
    text.resize(static_cast<std::size_t>(length));
    return reader.Read(text.data(), length);
}

} // namespace tarnvm
