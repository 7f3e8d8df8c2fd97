/*
 * Saves the globals of one object group to a file and replaces the log at the end of such a file.
 * Save first flattens the values into m_tables, where StoreValue descends through structs and
 * arrays and turns page numbers into table indices, and only then writes the image, so a value
 * that cannot be stored leaves the file untouched. m_path holds the pages being descended through
 * and stops cycles and excessive depth. Instances carry the program's struct indices until
 * WriteSections replaces them with positions in m_definitions, which must therefore be complete
 * and sorted by then.
 */
#include "vm/tarnvm/GlobalSaver.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/MemoryFileCompress.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>

namespace tarnvm {

using namespace globalsave;

namespace {

// The position of a struct page's record in the program's struct list; -1
// for a record that is not the program's.
std::int32_t StructIndexOf(const CAinFile& program, const SStruct* record)
{
    const auto& structs = program.Structs();
    // The range is tested first because subtracting pointers is only defined within one array.
    if (!record || structs.empty() || record < structs.data() || record >= structs.data() + structs.size())
        return -1;
    return static_cast<std::int32_t>(record - structs.data());
}

// The count goes first, so an empty list is written as a single 0.
bool WriteInts(CWriteFile& writer, const std::vector<std::int32_t>& values)
{
    if (!writer.WriteInt32(static_cast<std::int32_t>(values.size())))
        return false;
    for (std::int32_t value : values) {
        if (!writer.WriteInt32(value))
            return false;
    }
    return true;
}

} // namespace

bool CGlobalSaver::Save(const std::string& group, const std::string& key, const std::string& fileName,
                        std::int32_t& count, const CAinFile& program, CPageTable& table)
{
    // Set at once, so that each failing return leaves a count of 0.
    count = 0;
    const CGlobalPage* globals = table.GetGlobalPage(table.GetGlobalPageNumber());
    if (!globals)
        return false;
    m_program = &program;
    m_table = &table;
    m_fileName = fileName;
    m_tables.Clear();
    // A save that failed midway leaves its pages here, as Leave is reached only on success; kept,
    // they would look like a cycle to the next save.
    m_path.clear();

    const std::vector<SVariable>& variables = program.Globals();
    const auto globalCount = static_cast<std::int32_t>(variables.size());
    const std::int32_t groupIndex = program.FindObjectGroup(group);
    // Record i belongs to global i, so globals passed over keep a blank record and the positions
    // still match. With 10 globals there are 11 records, the last one blank.
    m_tables.globals.resize(variables.size() + 1);
    // Instance 0 is the list of saved globals, so struct values are numbered from 1. Its values
    // are indices of global records, not of the value list.
    m_tables.instances.push_back({});
    for (std::int32_t i = 0; i < globalCount; ++i) {
        const SVariable& variable = variables[static_cast<std::size_t>(i)];
        // The separate -1 test keeps out globals without a group even if the lookup gave -1 for
        // the name. The second name is the one written to the file, so a global without one is
        // passed over.
        if (variable.groupIndex == -1 || variable.groupIndex != groupIndex || variable.secondName.IsEmpty())
            continue;
        // GetVarUnchecked does no range test of its own, so a page with fewer slots than the
        // program has globals must be caught here.
        if (i >= globals->GetVarCount())
            return false;
        const std::int32_t type = variable.type.GetTypeCode();
        std::int32_t stored = 0;
        if (!StoreValue(type, globals->GetVarUnchecked(i), stored))
            return false;
        m_tables.globals[static_cast<std::size_t>(i)] = {type, stored, variable.secondName.Get()};
        m_tables.instances.front().values.push_back(i);
    }

    // Starts at 1 because instance 0 has no struct definition.
    m_definitions.clear();
    for (std::size_t i = 1; i < m_tables.instances.size(); ++i)
        m_definitions.push_back(m_tables.instances[i].definition);
    // Sorting brings duplicates together for unique and lets WriteSections search by halves.
    // Struct indices 7, 2, 7 become the list 2, 7, and an instance of struct 7 is written with
    // definition 1.
    std::sort(m_definitions.begin(), m_definitions.end());
    m_definitions.erase(std::unique(m_definitions.begin(), m_definitions.end()), m_definitions.end());

    if (!WriteImage(globalCount, group, key, fileName))
        return false;
    const auto saved = static_cast<std::int32_t>(m_tables.instances.front().values.size());
    m_tables.Clear();
    m_definitions.clear();
    count = saved;
    return true;
}

// Turns a slot's value into the number the file holds: plain values unchanged, -1 for no page,
// otherwise an index into the string, instance or array table, as the type tells.
bool CGlobalSaver::StoreValue(std::int32_t type, std::int32_t value, std::int32_t& stored)
{
    switch (type) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        stored = value;
        return true;
    case typecode::String: {
        if (value < 0) {
            stored = -1;
            return true;
        }
        const CStringPage* page = m_table->GetStringPage(value);
        if (!page || !page->Text())
            return false;
        if (!*page->Text()) {
            stored = kEmptyText;
            return true;
        }
        // The index is taken before the append and so names the new entry. Equal texts are not
        // merged; each gets its own entry.
        stored = static_cast<std::int32_t>(m_tables.strings.size());
        m_tables.strings.emplace_back(page->Text());
        return true;
    }
    case typecode::Struct:
        if (value < 0) {
            stored = -1;
            return true;
        }
        return StoreStruct(value, stored);
    case typecode::Array:
        if (value < 0) {
            stored = -1;
            return true;
        }
        return StoreArray(value, stored);
    case typecode::Slot:
    case typecode::Delegate:
        // What a slot or delegate holds is not saved, only a 0 that keeps its place.
        stored = 0;
        return true;
    default:
        // References are written as -1 and their targets are not followed; a type code that is no
        // reference either fails the whole save.
        if (!IsReferenceTypeCode(type))
            return false;
        stored = -1;
        return true;
    }
}

// Only pages on the way down to the current one count, so a page shared by two globals is stored
// twice, while one that contains itself is reported as a cycle.
bool CGlobalSaver::Enter(std::int32_t page)
{
    if (std::find(m_path.begin(), m_path.end(), page) != m_path.end())
        return Report(msg::kCycle, m_fileName);
    // 256 pages may be open at once; the next one fails the save without a message.
    if (m_path.size() >= static_cast<std::size_t>(kMaxNesting))
        return false;
    m_path.push_back(page);
    return true;
}

bool CGlobalSaver::StoreStruct(std::int32_t page, std::int32_t& stored)
{
    const CStructPage* object = m_table->GetStructPage(page);
    const SStruct* record = object ? object->GetRecord() : nullptr;
    const std::int32_t structIndex = StructIndexOf(*m_program, record);
    // Enter comes last, so a page whose record is not the program's is never put on the path.
    if (structIndex < 0 || !Enter(page))
        return false;
    // Built as a local because nested structs append to m_tables.instances meanwhile, which may
    // move its elements.
    SInstance instance{structIndex, {}};
    for (std::size_t member = 0; member < record->members.size(); ++member) {
        std::int32_t value = 0;
        std::int32_t memberStored = 0;
        if (!object->GetVar(static_cast<int>(member), value) ||
            !StoreValue(record->members[member].type.GetTypeCode(), value, memberStored))
            return false;
        // Read after StoreValue, since a nested struct appends its own members first. For an int
        // followed by a struct of two ints, the inner members take values 1 and 2, and the outer
        // instance lists 0 and 3.
        instance.values.push_back(static_cast<std::int32_t>(m_tables.values.size()));
        m_tables.values.push_back(memberStored);
    }
    Leave();
    // Nested structs are already in the table, so an inner instance has a lower index than the one
    // holding it.
    stored = static_cast<std::int32_t>(m_tables.instances.size());
    m_tables.instances.push_back(std::move(instance));
    return true;
}

bool CGlobalSaver::StoreArray(std::int32_t page, std::int32_t& stored)
{
    const CArrayPage* array = m_table->GetArrayPage(page);
    if (!array || !Enter(page))
        return false;
    SArrayRecord record;
    // The depth counts the levels below this one, so an array of arrays has depth 1 and rank 2.
    record.rank = array->GetDepth() + 1;
    record.sizes.assign(static_cast<std::size_t>(record.rank), 0);
    // Marks the levels whose size is already recorded, because a recorded size may itself be 0.
    std::vector<bool> met(record.sizes.size());
    if (!StoreArrayLevel(*array, 0, record, met))
        return false;
    Leave();
    stored = static_cast<std::int32_t>(m_tables.arrays.size());
    m_tables.arrays.push_back(std::move(record));
    return true;
}

bool CGlobalSaver::StoreArrayLevel(const CArrayPage& array, int level, SArrayRecord& record,
                                   std::vector<bool>& met)
{
    // Each level has one size in the file. Innermost arrays keep their own
    // sizes in their leaves, so there the last one met may stand; the levels
    // between must agree, or the file could not be read back as it was.
    const int count = array.Count();
    // Level 0 is the outermost but sizes run from the innermost, so with rank 3 level 0 goes to
    // sizes[2] and level 2 to sizes[0].
    const auto at = static_cast<std::size_t>(record.rank - 1 - level);
    if (met[at] && level < record.rank - 1 && record.sizes[at] != count)
        return Report(msg::kRaggedArray, m_fileName);
    met[at] = true;
    record.sizes[at] = count;
    // An element may span several slots; the value stored is the one in its first slot.
    const int width = array.GetSlotWidth();
    if (level < record.rank - 1) {
        for (int i = 0; i < count; ++i) {
            const std::int32_t inner = array.GetVarUnchecked(i * width);
            const CArrayPage* next = m_table->GetArrayPage(inner);
            // The inner array must be exactly one level shallower: with rank 3, depth 1 below
            // level 0 and depth 0 below level 1. A missing inner array fails the save.
            if (!next || next->GetDepth() != record.rank - 2 - level || !Enter(inner))
                return false;
            if (!StoreArrayLevel(*next, level + 1, record, met))
                return false;
            Leave();
        }
        return true;
    }
    SLeaf leaf{array.GetElementType(), {}};
    leaf.values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::int32_t stored = 0;
        if (!StoreValue(leaf.elementType, array.GetVarUnchecked(i * width), stored))
            return false;
        leaf.values.push_back(stored);
    }
    // Leaves are appended as the descent meets them, which gives the depth-first order. Two rows
    // of three elements give sizes 3, 2 and two leaves of three values.
    record.leaves.push_back(std::move(leaf));
    return true;
}

// The section offsets are known only once the sections are written, so the header is written first
// to reserve its 64 bytes and then overwritten in place. Offsets count from the start of the
// image, key included.
bool CGlobalSaver::WriteImage(std::int32_t globalCount, const std::string& group, const std::string& key,
                              const std::string& fileName)
{
    SHeader header;
    header[Magic] = kMagic;
    header[Version] = kVersion;
    header[HeaderSize] = kHeaderBytes;
    header[GlobalCount] = globalCount;
    header[InstanceCount] = static_cast<std::int32_t>(m_tables.instances.size());
    header[GlobalsCount] = static_cast<std::int32_t>(m_tables.globals.size());
    header[StringCount] = static_cast<std::int32_t>(m_tables.strings.size());
    header[ArrayCount] = static_cast<std::int32_t>(m_tables.arrays.size());
    header[ValueCount] = static_cast<std::int32_t>(m_tables.values.size());

    CWriteFile writer;
    if (!writer.WriteString(key))
        return false;
    const int headerOffset = writer.GetSize();
    if (!writer.Write(header.ToBytes().data(), kHeaderBytes) || !writer.WriteString(group) ||
        !WriteSections(writer, header))
        return false;
    // The end of the sections, where WriteLog later puts the log; LogPresent stays 0 until then.
    header[LogOffset] = writer.GetSize();
    return writer.WriteHeaderAt(headerOffset, header.ToBytes().data()) &&
           m_compress.SaveFile(fileName.c_str(), writer.Data(), writer.GetSize());
}

// Notes each section's offset in the header just before writing it. The struct definitions have no
// offset field and follow directly behind the value list.
bool CGlobalSaver::WriteSections(CWriteFile& writer, SHeader& header) const
{
    header[InstanceOffset] = writer.GetSize();
    for (std::size_t i = 0; i < m_tables.instances.size(); ++i) {
        const SInstance& instance = m_tables.instances[i];
        // Instance 0 keeps -1, being the global list.
        std::int32_t definition = -1;
        if (i > 0) {
            const auto found = std::lower_bound(m_definitions.begin(), m_definitions.end(), instance.definition);
            if (found == m_definitions.end() || *found != instance.definition)
                return false;
            definition = static_cast<std::int32_t>(found - m_definitions.begin());
        }
        if (!writer.WriteInt32(definition) || !WriteInts(writer, instance.values))
            return false;
    }

    header[GlobalsOffset] = writer.GetSize();
    for (const SGlobalRecord& global : m_tables.globals) {
        if (!writer.WriteInt32(global.type) || !writer.WriteInt32(global.value) || !writer.WriteString(global.name))
            return false;
    }

    header[StringOffset] = writer.GetSize();
    // Written in table order, because stored string values are positions in this list.
    for (const std::string& text : m_tables.strings) {
        if (!writer.WriteString(text))
            return false;
    }

    header[ArrayOffset] = writer.GetSize();
    for (const SArrayRecord& array : m_tables.arrays) {
        // The rank also tells how many sizes follow, so they need no count of their own.
        if (!writer.WriteInt32(array.rank))
            return false;
        for (std::int32_t size : array.sizes) {
            if (!writer.WriteInt32(size))
                return false;
        }
        if (!writer.WriteInt32(static_cast<std::int32_t>(array.leaves.size())))
            return false;
        for (const SLeaf& leaf : array.leaves) {
            if (!writer.WriteInt32(static_cast<std::int32_t>(leaf.values.size())) ||
                !writer.WriteInt32(leaf.elementType))
                return false;
            for (std::int32_t value : leaf.values) {
                if (!writer.WriteInt32(value))
                    return false;
            }
        }
    }

    header[ValueOffset] = writer.GetSize();
    for (std::int32_t value : m_tables.values) {
        if (!writer.WriteInt32(value))
            return false;
    }

    if (!writer.WriteInt32(static_cast<std::int32_t>(m_definitions.size())))
        return false;
    for (std::int32_t index : m_definitions) {
        // The index was checked by StructIndexOf when the struct was stored, so it lies within the
        // list.
        const SStruct& definition = m_program->Structs()[static_cast<std::size_t>(index)];
        if (!writer.WriteString(definition.name) ||
            !writer.WriteInt32(static_cast<std::int32_t>(definition.members.size())))
            return false;
        // Each member is written, even one with an empty second name, so that member n of the
        // definition matches value n of an instance.
        for (const SVariable& member : definition.members) {
            if (!writer.WriteInt32(member.type.GetTypeCode()) || !writer.WriteString(member.secondName.Get()))
                return false;
        }
    }
    return true;
}

// Loads the image, copies it up to the log offset, appends the length and text, and saves the
// result under the same name.
bool CGlobalSaver::WriteLog(const std::string& key, const std::string& fileName, const std::string& text)
{
    if (text.empty())
        return Report(msg::kLogEmpty, fileName);
    CReadFile reader;
    if (!m_compress.LoadFile(fileName.c_str(), reader.Buffer()))
        return ReportUnreadable(fileName);
    if (reader.GetSize() == 0 || !ReadKey(reader, key, fileName))
        return false;
    // The header's place depends on the key's length, so it is kept for the rewrite below.
    const int headerOffset = reader.GetPosition();
    SHeader header;
    if (!header.Read(reader, kHeaderBytes) || header[Magic] != kMagic)
        return false;
    // Tested before LogOffset is used: an older header has only 56 bytes, so the last two fields
    // read here are really the data behind it.
    if (header[Version] <= kOldVersion)
        return ReportVersion(msg::kLogVersionUnsupported, header[Version]);
    // The log replaces whatever followed the sections, an earlier log
    // included; an offset inside the header would lose the header.
    const std::int32_t logOffset = header[LogOffset];
    if (logOffset < headerOffset + kHeaderBytes || logOffset > reader.GetSize() ||
        text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    CWriteFile writer;
    if (!writer.Write(reader.Buffer().Data(), logOffset))
        return Report(msg::kCopyFailed, fileName);
    // Only the flag changes. LogOffset still marks the end of the sections, so a later call cuts
    // at the same place and replaces this log.
    header[LogPresent] = 1;
    if (!writer.WriteHeaderAt(headerOffset, header.ToBytes().data()) ||
        !writer.WriteInt32(static_cast<std::int32_t>(text.size())) ||
        !writer.Write(text.data(), static_cast<int>(text.size())))
        return false;
    if (!m_compress.SaveFile(fileName.c_str(), writer.Data(), writer.GetSize()))
        return Report(msg::kOverwriteFailed, fileName);
    return true;
}

} // namespace tarnvm
