/*
 * Reads the entry tables of archive files of two versions into one table sorted by key, and loads
 * entry data from those files on request. AddArchive leads to ReadArchive, which picks the reader
 * for the version, collects entries in an SArchiveRead and hands them to Insert. Each entry keeps
 * its key, its place in the file and an index into m_archivePaths; the data stays on disk until
 * Load reopens the archive. Lookups depend on the order Insert keeps, and the searches fill
 * m_found for GetFoundName.
 */
#include "data/obkfactory/OBKFile.h"

#include "data/advengine/CharMap.h"
#include "data/obkfactory/OBKEntryName.h"
#include "data/obkfactory/OBKFormat.h"
#include "foundation/common/Memory.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/nutria/ZlibCodec.h"
#include "foundation/storage/StorageFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace obkfactory {

namespace {

// An archive's table of entries: a name and four words each, which no
// archive takes past a few megabytes. A table claimed past this is damaged
// (the archive's own report names it after the line).
constexpr std::uint32_t kMaxTableBytes = 256u << 20;
constexpr const char* kTableWhat = "an archive's table of entries";

// "OBKファイルのオープンに失敗しました。【%s】"
constexpr const char* kOpenFailed =
    "OBK\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83I\x81[\x83v\x83\x93\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x81y%s\x81z";
// "OBKファイルのバージョン確認に失敗しました【%s】"
constexpr const char* kVersionFailed =
    "OBK\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x8Am\x94" "F\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81y%s\x81z";
// "OBKファイルのヘッダ解析に失敗しました。【%s】"
constexpr const char* kHeaderFailed =
    "OBK\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83w\x83" "b\x83_\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x81y%s\x81z";
// "OBKファイルのファイルインフォ解析に失敗しました。【%s】"
constexpr const char* kEntryInfoFailed =
    "OBK\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x83" "C\x83\x93\x83t\x83H\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x81y%s\x81z";

// Archives report to the developer log only; the component that opened the
// archive decides whether the player hears of it.
bool LogOBKError(const char* format, const std::string& archivePath)
{
    // The constant false lets callers log and fail in a single return statement.
    WriteDebugLogLine(FormatString(format, archivePath.c_str()));
    return false;
}

std::uint32_t LoadU32(const std::uint8_t* p)
{
    // Copied byte by byte because the fields of a table record can lie at any address, where
    // reading through a cast pointer would need alignment.
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// 2 or 3, or 0 when the head is neither version's.
std::uint32_t CheckOBKHeader(storage::CStorageFile& file)
{
    std::uint8_t head[format::kProbeSize];
    if (!file.Read(head, sizeof head) || std::memcmp(head, format::kSignature, sizeof format::kSignature) != 0)
        return 0;
    // One offset tells the versions apart: version 3 has its number there, while version 2 has the
    // table signature there and its number at an offset of its own.
    const std::uint8_t* probe = head + format::kVersionOffset;
    if (LoadU32(probe) == format::kVersion3)
        return format::kVersion3;
    if (std::memcmp(probe, format::kTableSignature, sizeof format::kTableSignature) == 0 &&
        LoadU32(head + format::v2::kVersionOffset) == format::kVersion2)
        return format::kVersion2;
    return 0;
}

// An entry must lie inside its archive file; offsets and sizes are added in
// 64 bits so that no sum wraps into range.
bool MakeEntry(std::uint64_t dataBase, std::uint32_t storedOffset, std::uint32_t size, std::uint64_t fileSize,
               SOBKEntry& entry)
{
    // With a base of 100 and a stored offset of 0xFFFFFFF0, a 32-bit sum would wrap to 84 and look
    // valid; here it stays above 4 billion and is held against the real file size.
    const std::uint64_t offset = dataBase + storedOffset;
    if (offset + size > fileSize)
        return false;
    entry.offset = static_cast<std::uint32_t>(offset);
    entry.size = size;
    return true;
}

} // namespace

bool COBKFile::AddArchive(const char* fileName)
{
    if (!fileName)
        return false;
    const std::string name(fileName);
    // Names are compared exactly as given. A file that failed to read is not remembered, so adding
    // it again makes another attempt.
    if (std::find(m_addedFiles.begin(), m_addedFiles.end(), name) != m_addedFiles.end())
        return true;
    if (!ReadArchive(name))
        return false;
    m_addedFiles.push_back(name);
    return true;
}

// Gives the path's position in m_archivePaths, appending it if new. Entries store this position,
// so paths must not be removed or reordered while entries refer to them.
std::uint32_t COBKFile::ArchiveIndex(const std::string& archivePath)
{
    const auto it = std::find(m_archivePaths.begin(), m_archivePaths.end(), archivePath);
    if (it != m_archivePaths.end())
        return static_cast<std::uint32_t>(it - m_archivePaths.begin());
    m_archivePaths.push_back(archivePath);
    return static_cast<std::uint32_t>(m_archivePaths.size() - 1);
}

bool COBKFile::ReadArchive(const std::string& fileName)
{
    // The extension is replaced whatever it was, so "CG" and "CG.dat" both lead to "CG.obk".
    const std::string archivePath = RemoveExtension(fileName) + ".obk";
    storage::CStorageFile file;
    if (!file.Open(archivePath))
        return LogOBKError(kOpenFailed, archivePath);
    const std::uint32_t version = CheckOBKHeader(file);
    if (version == 0)
        return LogOBKError(kVersionFailed, archivePath);

    SArchiveRead read;
    read.archive = ArchiveIndex(archivePath);
    read.fileSize = file.GetSize();
    bool ok;
    if (version == format::kVersion2) {
        std::vector<std::uint8_t> table;
        std::uint32_t dataBase = 0;
        std::uint32_t entryCount = 0;
        if (!ReadTableV2(file, table, dataBase, entryCount))
            return LogOBKError(kHeaderFailed, archivePath);
        // The version 2 table is wholly in memory by now, so its entries are parsed with the file
        // closed.
        file.Close();
        ok = ReadEntriesV2(table, dataBase, entryCount, read);
    } else {
        ok = ReadTableV3(file, read);
    }
    // Done even when ok is false: the entries read before a damaged one stay usable, although the
    // call then reports failure.
    Insert(read.entries);
    return ok || LogOBKError(kEntryInfoFailed, archivePath);
}

bool COBKFile::ReadTableV2(storage::CStorageFile& file, std::vector<std::uint8_t>& table, std::uint32_t& dataBase,
                           std::uint32_t& entryCount)
{
    namespace v2 = format::v2;
    std::uint8_t head[v2::kHeadSize];
    // CheckOBKHeader has already moved the read position, so the head is read again from the
    // start.
    if (!file.Seek(0) || !file.Read(head, sizeof head))
        return false;
    if (std::memcmp(head + v2::kTableSignatureOffset, format::kTableSignature, sizeof format::kTableSignature) != 0 ||
        LoadU32(head + v2::kVersionOffset) != format::kVersion2)
        return false;
    // The mark is combined over all files added to this object: one file without it clears it, and
    // a later file cannot set it again.
    m_rebuilt = m_rebuilt && LoadU32(head + v2::kRebuiltOffset) == v2::kRebuiltValue;
    dataBase = LoadU32(head + v2::kDataBaseOffset);
    const std::uint32_t chunkSize = LoadU32(head + v2::kChunkSizeOffset);
    const std::uint32_t tableSize = LoadU32(head + v2::kTableSizeOffset);
    entryCount = LoadU32(head + v2::kEntryCountOffset);
    // The chunk size includes the chunk's own head; a smaller value would wrap in the subtraction
    // below and give an enormous compressed size.
    if (chunkSize < v2::kChunkHeadSize)
        return false;
    const std::uint32_t compressedSize = chunkSize - v2::kChunkHeadSize;
    // Checked before anything is allocated: the compressed bytes must be in
    // the file, and the table a size they can expand to.
    if (std::uint64_t{v2::kHeadSize} + compressedSize > file.GetSize() ||
        !nutria::IsPossibleInflatedSize(compressedSize, tableSize))
        return false;
    std::vector<std::uint8_t> compressed(compressedSize);
    return file.Read(compressed.data(), compressedSize) &&
           InflateChecked(compressed.data(), compressed.size(), tableSize, kMaxTableBytes, kTableWhat,
                          EShortStream::ZeroFilled, table) == EInflated::Inflated;
}

bool COBKFile::ReadEntriesV2(const std::vector<std::uint8_t>& table, std::uint32_t dataBase,
                             std::uint32_t entryCount, SArchiveRead& read) const
{
    const std::uint64_t length = table.size();
    std::uint64_t position = 0;
    const auto readU32 = [&]() -> std::uint32_t {
        // A read past the end yields 0 and moves to the end, so the bounds checks in the loop then
        // reject the record.
        if (position + 4 > length) {
            position = length;
            return 0;
        }
        const std::uint32_t value = LoadU32(table.data() + position);
        position += 4;
        return value;
    };
    // Each record holds at least its fixed fields, so a count the table
    // cannot hold runs into its end long before it could loop for long.
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (position >= length)
            return false;
        const std::uint32_t nameLength = readU32();
        const std::uint32_t fieldSize = readU32();
        // The 16 bytes are the four words after the name field. That field may be longer than the
        // name: a name of 5 in a field of 8 makes a record of 4 + 4 + 8 + 16 = 32 bytes, and the
        // next one starts after the whole field.
        if (position + fieldSize + 16 > length || nameLength > fieldSize)
            return false;
        const std::string_view name(reinterpret_cast<const char*>(table.data() + position), nameLength);
        position += fieldSize;
        SOBKEntry entry;
        entry.wordA = readU32();
        entry.wordB = readU32();
        const std::uint32_t offset = readU32();
        const std::uint32_t size = readU32();
        if (!MakeEntry(dataBase, offset, size, read.fileSize, entry))
            return false;
        entry.key = MakeEntryKey(name);
        entry.archive = read.archive;
        read.entries.push_back(std::move(entry));
    }
    return true;
}

// Reads a header that is a bit stream: version, rebuilt mark, character table, two sizes, then the
// compressed entry table. The inflated table is a bit stream as well, and its names are lists of
// indices that only the header's character table can turn into text, so charMap has to be read
// first and kept to the end.
bool COBKFile::ReadTableV3(storage::CStorageFile& file, SArchiveRead& read)
{
    std::string signature;
    std::int32_t headerSizeField = 0;
    if (!file.Seek(0) || !file.ReadString(signature, sizeof format::kSignature) ||
        signature != std::string_view(format::kSignature, sizeof format::kSignature) ||
        !file.ReadInt32(headerSizeField))
        return false;
    const auto headerSize = static_cast<std::uint32_t>(headerSizeField);
    // Entry offsets count from the end of the header. The sum is formed in 64 bits, so a header
    // size near the 32-bit limit cannot wrap past the check against the file size.
    const std::uint64_t dataBase = std::uint64_t{format::v3::kPrologueSize} + headerSize;
    if (headerSize == 0 || dataBase > read.fileSize)
        return false;
    std::vector<std::uint8_t> header(headerSize);
    if (!file.Read(header.data(), headerSize))
        return false;

    fileimage::CFileImageBitAnalyser headerBits(header.data(), header.data() + header.size());
    std::uint32_t version = 0;
    bool rebuilt = false;
    if (!headerBits.ReadInt32(version) || version != format::kVersion3 || !headerBits.ReadBool(rebuilt))
        return false;
    m_rebuilt = m_rebuilt && rebuilt;
    advengine::CCharMap charMap;
    std::uint32_t compressedSize = 0;
    std::uint32_t tableSize = 0;
    if (!charMap.ReadTable(headerBits) || !headerBits.ReadInt32(compressedSize) || !headerBits.ReadInt32(tableSize))
        return false;
    // The cursor's byte may be partly used: 10 bytes left at bit offset 3 make 77 bits, enough for
    // 9 compressed bytes (72 bits) but not for 10 (80).
    const std::uint64_t bitsLeft =
        std::uint64_t(header.data() + header.size() - headerBits.GetCursor()) * 8 - headerBits.GetBitOffset();
    if (std::uint64_t{compressedSize} * 8 > bitsLeft || !nutria::IsPossibleInflatedSize(compressedSize, tableSize))
        return false;
    std::vector<std::uint8_t> compressed(compressedSize);
    std::vector<std::uint8_t> table;
    if (!headerBits.ReadBytes(compressed.data(), static_cast<int>(compressedSize)) ||
        InflateChecked(compressed.data(), compressed.size(), tableSize, kMaxTableBytes, kTableWhat,
                       EShortStream::ZeroFilled, table) != EInflated::Inflated)
        return false;

    fileimage::CFileImageBitAnalyser tableBits(table.data(), table.data() + table.size());
    std::int32_t entryCount = 0;
    if (!tableBits.SkipBits(1) || !tableBits.ReadInt32(entryCount))
        return false;
    advengine::CCharMap::IndexList indices;
    for (std::int32_t i = 0; i < entryCount; ++i) {
        SOBKEntry entry;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        // The chain stops at the first field that cannot be read, and MakeEntry comes last because
        // it needs the offset and size read before it. Entries already pushed stay in read.
        if (!tableBits.SkipBits(2) || !advengine::CCharMap::ReadIndices(tableBits, indices) ||
            !tableBits.ReadInt32(entry.wordA) || !tableBits.ReadInt32(entry.wordB) || !tableBits.ReadInt32(offset) ||
            !tableBits.ReadInt32(size) || !MakeEntry(dataBase, offset, size, read.fileSize, entry))
            return false;
        entry.key = MakeEntryKey(charMap.IndicesToText(indices));
        entry.archive = read.archive;
        read.entries.push_back(std::move(entry));
    }
    return true;
}

// Merges a file's entries into m_entries, leaving that table sorted by key and free of duplicates,
// as FindEntry's binary search requires. With B and D in the table, a file holding A, B and C
// gives A, B, C, D, where B is still the old entry. The vector is replaced, so entry pointers and
// indices obtained earlier no longer hold.
void COBKFile::Insert(std::vector<SOBKEntry>& entries)
{
    const auto byKey = [](const SOBKEntry& a, const SOBKEntry& b) { return a.key < b.key; };
    const auto sameKey = [](const SOBKEntry& a, const SOBKEntry& b) { return a.key == b.key; };
    // Within the file the entry read first keeps its key; across files the
    // table's entry does.
    std::stable_sort(entries.begin(), entries.end(), byKey);
    entries.erase(std::unique(entries.begin(), entries.end(), sameKey), entries.end());
    std::vector<SOBKEntry> merged;
    merged.reserve(m_entries.size() + entries.size());
    auto old = m_entries.begin();
    auto added = entries.begin();
    while (old != m_entries.end() || added != entries.end()) {
        if (added == entries.end() || (old != m_entries.end() && old->key <= added->key)) {
            // The new entry with the same key is stepped over here, so it is dropped when the old
            // one is pushed.
            if (added != entries.end() && old->key == added->key)
                ++added;
            merged.push_back(std::move(*old++));
        } else {
            merged.push_back(std::move(*added++));
        }
    }
    m_entries = std::move(merged);
}

const SOBKEntry* COBKFile::FindEntry(std::string_view key) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const SOBKEntry& entry, std::string_view k) { return entry.key < k; });
    return it != m_entries.end() && it->key == key ? &*it : nullptr;
}

IMemory* COBKFile::Load(const char* name, int size)
{
    if (!name)
        return nullptr;
    // The key ignores letter case, slash direction and the last extension, so "CG/Title.png" and
    // "cg\title" ask for the same entry.
    const SOBKEntry* entry = FindEntry(MakeEntryKey(name));
    return entry ? LoadOBKEntry(*entry, size) : nullptr;
}

IMemory* COBKFile::LoadOBKEntry(const SOBKEntry& entry, int size) const
{
    storage::CStorageFile file;
    if (!file.Open(m_archivePaths[entry.archive]))
        return nullptr;
    // A size of 0 asks for the whole entry, and a larger size than the entry is cut to it. A
    // negative size turns into a large unsigned number and so also gives the whole entry.
    const std::uint32_t count = size == 0 ? entry.size : std::min(static_cast<std::uint32_t>(size), entry.size);
    // Checked again because the file is opened anew and may have changed since its table was read.
    // The INT_MAX limit is there because Alloc takes an int.
    if (std::uint64_t{file.GetSize()} < std::uint64_t{entry.offset} + count || count > INT_MAX)
        return nullptr;
    // An offset equal to the file size gets past the check above only with a count of 0, where
    // nothing is read and no seek is needed.
    if (entry.offset < file.GetSize() && !file.Seek(entry.offset))
        return nullptr;
    auto* memory = new common::CIMemory;
    if (!memory->Alloc(static_cast<int>(count)) || (count > 0 && !file.Read(memory->GetBuffer(), count))) {
        memory->Release();
        return nullptr;
    }
    // The caller receives the new object and has to release it.
    return memory;
}

bool COBKFile::Exists(const char* name)
{
    return name && FindEntry(MakeEntryKey(name));
}

void COBKFile::GetName(IString* out, int index)
{
    if (!out)
        return;
    if (index < 0 || index >= GetCount()) {
        out->Set("");
        return;
    }
    // The stored key is turned back into its readable form, which is the normalised name: lower
    // case and without the extension. Indices follow the order of the keys, not the alphabetical
    // order of the names.
    out->Set(ConvertEntryKey(m_entries[static_cast<std::size_t>(index)].key).c_str());
}

template <class Test>
int COBKFile::Find(const char* pattern, Test test)
{
    // Each search replaces the previous list. The list holds copies of keys rather than pointers
    // to entries, so it outlasts a later Insert.
    m_found.clear();
    // An empty pattern lists every entry, whichever of the three searches was asked for.
    if (!pattern || !*pattern) {
        for (const SOBKEntry& entry : m_entries)
            m_found.push_back(entry.key);
        return GetFoundCount();
    }
    // Names are normalised once more, so that a name that still carries a
    // dot loses that part too; the pattern is normalised alike.
    const std::string normalisedPattern = NormalizeEntryName(pattern);
    for (const SOBKEntry& entry : m_entries) {
        const std::string name = NormalizeEntryName(ConvertEntryKey(entry.key));
        // Names shorter than the pattern cannot match in any of the three ways, so the test is not
        // run on them.
        if (name.size() >= normalisedPattern.size() && test(std::string_view(name), std::string_view(normalisedPattern)))
            m_found.push_back(entry.key);
    }
    return GetFoundCount();
}

int COBKFile::FindContaining(const char* pattern)
{
    return Find(pattern, [](std::string_view name, std::string_view p) { return name.find(p) != name.npos; });
}

int COBKFile::FindPrefix(const char* pattern)
{
    return Find(pattern, [](std::string_view name, std::string_view p) { return name.starts_with(p); });
}

int COBKFile::FindSuffix(const char* pattern)
{
    return Find(pattern, [](std::string_view name, std::string_view p) { return name.ends_with(p); });
}

void COBKFile::GetFoundName(IString* out, int index)
{
    if (!out)
        return;
    if (index < 0 || index >= GetFoundCount()) {
        out->Set("");
        return;
    }
    // The index counts within the latest search's matches, not within the whole table as in
    // GetName.
    out->Set(ConvertEntryKey(m_found[static_cast<std::size_t>(index)]).c_str());
}

} // namespace obkfactory
