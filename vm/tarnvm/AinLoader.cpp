/*
 * Turns the bytes of a compiled script file into the tables of a CAinFile. The header is checked,
 * the zlib body is expanded into a block the file object keeps, and the chunks in it are read one
 * after another until the bytes run out. Counts are tested against the remaining bytes before
 * tables are sized from them. Since chunks may come in different orders, whatever needs more than
 * one table (string switches, address checks, library binding, signatures naming a struct,
 * delegate or enum) waits until all chunks are read. A refusal returns false up the call chain,
 * with any text for the user left in the loader's error.
 */
#include "vm/tarnvm/AinLoader.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/nutria/ZlibCodec.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFormat.h"
#include "vm/tarnvm/Page.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>
#include <limits>
#include <memory>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvm {

namespace {

namespace msg {
// The texts are spelled as byte escapes. A literal is split wherever a letter from A to F follows
// an escape, because a hex escape takes in every hex digit after it: joined up, "\x83" "C" would
// be read as one oversized escape.
constexpr const char* kReadFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
constexpr const char* kNotAinFile =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x82\xCC\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"
    "\x8B\x8C\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
constexpr const char* kExpandFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x82\xCC\x93W\x8AJ\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
constexpr const char* kChunkParseFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xC5\x83`\x83\x83\x83\x93\x83N\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// Takes the file name, then the four characters of the tag.
constexpr const char* kUnknownChunk =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x92\x86\x82\xC9\x89\xF0\x90\xCD\x95s\x94\\\x82\xC8\x83`\x83\x83\x83\x93\x83N"
    "\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
constexpr const char* kBadVersion =
    "\x82\xB1\x82\xCC" "AIN\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x81y %d \x81z\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// Has no place for the file name: one such line is made for each offending function, and the lines
// are joined into a single notice.
constexpr const char* kTooManyLibraryArguments = "HLL [%s] Function [%s] Over NumofParameter [%d]\n";
constexpr const char* kSwitchTableFailed =
    "switch\x83" "e\x81[\x83u\x83\x8B\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// The placeholders are file name, function name and address, in the order CheckAddresses passes
// them; a changed order here must be changed there too.
constexpr const char* kFunctionOutsideCode =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x8A\xD6\x90\x94\x81y %s \x81z\x82\xCC\x83R\x81[\x83h\x83" "A\x83h\x83\x8C\x83X"
    "\x81y %d \x81z\x82\xAA\x83R\x81[\x83h\x82\xCC\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7";
constexpr const char* kSwitchOutsideCode =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\nswitch\x81y %d \x81z\x82\xCC\x83W\x83\x83\x83\x93\x83v\x90\xE6\x81y %d \x81z"
    "\x82\xAA\x83R\x81[\x83h\x82\xCC\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7";
// This text and the delegate one below go through the same call in CheckCallable, so both must
// keep the placeholders file name, record name, argument count.
constexpr const char* kFunctionTooManyArguments =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x8A\xD6\x90\x94\x81y %s \x81z\x82\xCC\x88\xF8\x90\x94\x82\xCC\x90\x94\x81y %d \x81z"
    "\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
constexpr const char* kDelegateTooManyArguments =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n\x83" "f\x83\x8A\x83Q\x81[\x83g\x81y %s \x81z\x82\xCC\x88\xF8\x90\x94\x82\xCC\x90\x94"
    "\x81y %d \x81z\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
} // namespace msg

// The fewest bytes each record can take, used to refuse counts that the
// remaining data cannot hold before anything is allocated.
constexpr std::size_t kTypeBytes = 12;
// A name and a second name of at least their NUL each, the type, and the initial value flag: 18
// bytes. The initial value itself is not counted, as it is there only when the flag is set.
constexpr std::size_t kVariableBytes = 1 + 1 + kTypeBytes + 4;
// Address, name, return type, argument count, variable count, parent page flag and crc: 33 bytes
// for a function without variables.
constexpr std::size_t kFunctionBytes = 4 + 1 + kTypeBytes + 4 + 4 + 4 + 4;
constexpr std::size_t kDelegateBytes = 1 + kTypeBytes + 4 + 4;
// Name, pair count, constructor, destructor and member count: 17 bytes for a struct with neither
// pairs nor members.
constexpr std::size_t kStructBytes = 1 + 4 + 4 + 4 + 4;
constexpr std::size_t kGlobalBytes = 1 + 1 + kTypeBytes + 4;
constexpr std::size_t kLibraryBytes = 1 + 4;
constexpr std::size_t kLibraryFunctionBytes = 1 + 4 + 4;
constexpr std::size_t kLibraryArgumentBytes = 1 + 4;
constexpr std::size_t kSwitchBytes = 4 + 4 + 4;
constexpr std::size_t kPairBytes = 8;

// zlib cannot expand a stream by more than about 1032 to 1; a header that
// claims more is damaged, and believing it would mean a huge allocation.
constexpr std::size_t kMaxExpansionRatio = 1032;
// Room for small streams, on top of the ratio: 100 compressed bytes may claim up to 100 * 1032 +
// 1024 = 104224 expanded ones.
constexpr std::size_t kExpansionSlack = 1024;
// A compiled script's file, and what it expands to: no compiler makes one
// near these.
constexpr std::uint32_t kMaxAinFileBytes = 256u << 20;
constexpr std::uint32_t kMaxImageBytes = 1u << 30;

// A count read from the file, usable only when `count` records of at least
// `recordBytes` each fit in what remains.
bool Fits(const fileimage::CFileImageAnalyser& reader, std::int64_t count, std::size_t recordBytes)
{
    // Dividing what remains, instead of multiplying the count, cannot overflow. With 100 bytes
    // left and records of 33, the quotient is 3, so 3 records pass and 4 are refused. The count is
    // 64 bits wide so that an unsigned 32-bit count can be passed without turning negative.
    return count >= 0 && static_cast<std::uint64_t>(count) <= reader.Remaining() / recordBytes;
}

bool ReadCount(fileimage::CFileImageAnalyser& reader, std::int32_t& count, std::size_t recordBytes)
{
    return reader.ReadInt32(count) && Fits(reader, count, recordBytes);
}

// A text few records have: nearly always a lone NUL, taken at once.
bool ReadRareString(fileimage::CFileImageAnalyser& reader, CRareString& text)
{
    // The shortcut leaves `text` as it is, so it may be taken only while that is empty; otherwise
    // an old text would survive an empty one in the file.
    if (reader.Remaining() > 0 && *reader.GetCursor() == 0 && text.IsEmpty())
        return reader.Skip(1);
    std::string_view view;
    if (!reader.ReadCString(view))
        return false;
    text.Set(view);
    return true;
}

bool ReadVariable(fileimage::CFileImageAnalyser& reader, SVariable& variable)
{
    std::int32_t hasInitialValue = 0;
    if (!reader.ReadCString(variable.name) || !ReadRareString(reader, variable.secondName) ||
        !variable.type.Read(reader) || !reader.ReadInt32(hasInitialValue))
        return false;
    variable.hasInitialValue = hasInitialValue != 0;
    if (!variable.hasInitialValue)
        return true;
    // Only these types have a value stored after the flag. For any other type nothing more is
    // read, though hasInitialValue stays set; reading a word there would shift every record that
    // follows.
    switch (variable.type.GetTypeCode()) {
    case typecode::Int:
    case typecode::Bool:
    case typecode::Enum:
        return reader.ReadInt32(variable.initialInt);
    case typecode::Float:
        return reader.ReadFloat(variable.initialFloat);
    case typecode::String:
        return ReadRareString(reader, variable.initialString);
    default:
        return true;
    }
}

// A word of its own between the stack and a call: no page held, none
// referred to.
bool IsOwnWord(std::int32_t type)
{
    return type == typecode::Slot || type == typecode::Float || slottype::IsIntValue(type);
}

bool HasPlainValues(const SFunction& delegate)
{
    // The count is checked against the variables actually held, because the range below runs from
    // begin() to begin() + count.
    const std::int32_t count = delegate.argumentCount;
    if (count < 0 || static_cast<std::size_t>(count) > delegate.variables.size() ||
        !IsOwnWord(delegate.returnType.GetTypeCode()))
        return false;
    return std::all_of(delegate.variables.begin(), delegate.variables.begin() + count,
                       [](const SVariable& v) { return IsOwnWord(v.type.GetTypeCode()); });
}

bool ReadVariables(fileimage::CFileImageAnalyser& reader, std::int32_t count, std::vector<SVariable>& variables)
{
    // Also refuses a negative count, which the conversion to size_t would turn into a huge one.
    if (!Fits(reader, count, kVariableBytes))
        return false;
    variables.resize(static_cast<std::size_t>(count));
    for (auto& variable : variables) {
        if (!ReadVariable(reader, variable))
            return false;
    }
    return true;
}

// The common tail of a function and a delegate type record.
bool ReadFunctionBody(fileimage::CFileImageAnalyser& reader, SFunction& function, bool withFlags)
{
    std::int32_t parentPage = 0;
    if (!function.returnType.Read(reader) || !reader.ReadInt32(function.argumentCount) ||
        !reader.ReadInt32(function.variableCount))
        return false;
    // Only function records hold these two words. For a delegate type parentPage keeps its 0, so
    // hasParentPage comes out false, and crc keeps its default.
    if (withFlags && (!reader.ReadInt32(parentPage) || !reader.ReadInt32(function.crc)))
        return false;
    function.hasParentPage = parentPage != 0;
    return ReadVariables(reader, function.variableCount, function.variables);
}

// Argument slots are copied into the callee's local page through a buffer of
// kMaxArgumentSlots words: more than that, a negative count or more
// arguments than variables cannot be called without writing out of bounds.
bool IsCallable(const SFunction& function)
{
    const std::int32_t count = function.argumentCount;
    return count >= 0 && count <= ainformat::kMaxArgumentSlots && count <= function.variableCount;
}

// What a call may skip for this function, from its variables.
void SetCallShape(SFunction& function)
{
    // A function without variables counts as plain, since all_of is true for an empty range.
    function.plainVariables = std::all_of(function.variables.begin(), function.variables.end(),
                                          [](const SVariable& v) { return slottype::IsPlain(v.type.GetTypeCode()); });
    // The argument count is tested for its sign before the cast, which would turn -1 into a huge
    // number. The last test bounds all the variables, locals included, at 65536.
    function.plainCall = function.plainVariables && !function.hasParentPage && function.argumentCount >= 0 &&
                         static_cast<std::size_t>(function.argumentCount) <= function.variables.size() &&
                         function.variables.size() <= kMaxPlainCallSlots;
}

// Where each of a run of NUL-terminated texts starts, for as many as
// `starts` has room for (one at least); the length of the run, or 0 when
// the bytes end before its last NUL. Texts are short and many: the NULs
// are found in one pass, a block of bytes at a time, not by a search each.
std::size_t FindTextStarts(const std::uint8_t* bytes, std::size_t size, std::span<std::int32_t> starts)
{
    // For the bytes "ab\0c\0" and room for two starts, the NUL at 2 records start 0 and the one at
    // 4 records start 3; the result is 5, the length with both NULs. `starts` must not be empty,
    // as the first NUL found is written to it unchecked.
    std::size_t found = 0;
    std::size_t next = 0; // where the text after the last NUL found starts
    const auto take = [&](std::size_t nul) {
        starts[found++] = static_cast<std::int32_t>(next);
        next = nul + 1;
        return found == starts.size();
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // i never passes size, so the subtraction cannot wrap. Blocks are taken only while 16 whole
    // bytes remain, which keeps the load from reading past the end.
    for (; size - i >= 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // Bit k of the mask is set when byte k of the block is NUL. Each round takes the lowest
        // set bit and then clears it, so NULs come in file order: mask 10100 in binary yields
        // bytes 2 and 4.
        for (auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero))); nuls != 0;
             nuls &= nuls - 1) {
            if (take(i + static_cast<std::size_t>(std::countr_zero(nuls))))
                return next;
        }
    }
#endif
    // Takes the last bytes that do not fill a block, or all of them where the block loop is not
    // built. `next` carries over, so a text may begin in a block and end here.
    for (; i < size; ++i) {
        if (bytes[i] == 0 && take(i))
            return next;
    }
    return 0;
}

std::string TagText(std::uint32_t tag)
{
    // Copies the word back in memory order, the way ParseChunks read it, so the message shows the
    // tag as it stands in the file.
    std::string text(4, '\0');
    std::memcpy(text.data(), &tag, 4);
    return text;
}

} // namespace

bool CAinFile::Load(const std::string& fileName)
{
    // An unreadable file is reported like one too short to hold a header.
    std::vector<std::uint8_t> bytes;
    // Whatever was read before the failure is dropped, so that the loader sees a size of 0 and
    // refuses it with the text for an unreadable file.
    if (ReadWholeFile(fileName, kMaxAinFileBytes, bytes) != EBoundedRead::Read)
        bytes.clear();
    CAinLoader loader(*this, fileName);
    if (loader.Load(bytes.data(), bytes.size()))
        return true;
    // Empty when the library binder refused the script, because the binder has told the user
    // itself.
    if (!loader.Error().empty())
        usernotice::Error(loader.Error());
    return false;
}

bool CAinLoader::Fail(std::string message)
{
    // Always returns false, so that a caller can store the text and leave in one return statement.
    m_error = std::move(message);
    return false;
}

bool CAinLoader::Load(const std::uint8_t* data, std::size_t size)
{
    m_error.clear();
    m_functionFacts = {};
    // Must come first: the comparison of the magic bytes below reads from `data` without a check
    // of its own.
    if (!data || size < static_cast<std::size_t>(ainformat::kHeaderSize))
        return Fail(FormatString(msg::kReadFailed, m_fileName.c_str()));

    fileimage::CFileImageAnalyser header(data, data + size);
    std::int32_t reserved = 0, expandedSize = 0, compressedSize = 0;
    // Only three bytes are compared, but four are skipped: the fourth belongs to the header and
    // may hold any value.
    if (std::memcmp(data, ainformat::kMagic, sizeof ainformat::kMagic) != 0 || !header.Skip(4) ||
        !header.ReadInt32(reserved) || reserved != 0)
        return Fail(FormatString(msg::kNotAinFile, m_fileName.c_str()));

    const auto expandFailed = [this] { return Fail(FormatString(msg::kExpandFailed, m_fileName.c_str())); };
    // Both sizes must be known to be non-negative before they are cast. The compressed size may be
    // smaller than what remains, so bytes after the stream are tolerated, but not larger. After
    // these two reads the cursor stands at byte 16, where the stream starts.
    if (!header.ReadInt32(expandedSize) || !header.ReadInt32(compressedSize) || expandedSize < 0 ||
        compressedSize < 0 || static_cast<std::size_t>(compressedSize) > header.Remaining())
        return expandFailed();
    const auto expanded = static_cast<std::size_t>(expandedSize);
    if (expanded > static_cast<std::size_t>(compressedSize) * kMaxExpansionRatio + kExpansionSlack)
        return expandFailed();

    // The program keeps the expanded bytes: its code buffer is the body of
    // the "CODE" chunk where it lies. They are made as the stream yields,
    // so that a size the stream does not back costs nothing; a stream that
    // stops short leaves zeros behind it.
    m_file.m_code = nullptr;
    // The view of the code is dropped before the block it points into is freed, so Code() is
    // empty, not dangling, if the load fails from here on.
    m_file.m_codeSize = 0;
    m_file.m_image.reset();
    const auto resize = [this](std::size_t bytes) {
        // Ownership is given up before realloc, which may free or move the old block; a pointer
        // still held by m_image would then be freed twice. SFree uses std::free to match this
        // allocation.
        std::uint8_t* held = m_file.m_image.release();
        // At least one byte is asked for, because realloc with size 0 may free the block and
        // return null, which would look like a failure.
        auto* grown = static_cast<std::uint8_t*>(std::realloc(held, bytes > 0 ? bytes : 1));
        // When realloc fails the old block is still valid and goes back to its owner; the null
        // result then tells the caller that the resize failed.
        m_file.m_image.reset(grown ? grown : held);
        return grown;
    };
    if (InflateBody(header.GetCursor(), static_cast<std::uint64_t>(compressedSize), expanded, kMaxImageBytes,
                    "the compiled script " + m_fileName, EShortStream::ZeroFilled, resize) != EInflated::Inflated)
        return expandFailed();
    // Fetched only now, since each resize may have moved the block. From here on it must stay put:
    // ReadCode stores a pointer into it.
    const std::uint8_t* image = m_file.m_image.get();
    return ParseChunks(image, expanded) && Complete();
}

bool CAinLoader::ParseChunks(const std::uint8_t* data, std::size_t size)
{
    // Chunks carry no common length field. Each reader has to consume exactly its own body, for
    // the next four bytes are taken as a tag.
    Reader reader(data, data + size);
    while (reader.Remaining() > 0) {
        std::uint32_t tag = 0;
        if (!reader.ReadBytes(&tag, 4))
            return Fail(FormatString(msg::kChunkParseFailed, m_fileName.c_str()));
        // Noted before the chunk is read, so the list also holds the tag of a chunk that then
        // fails.
        if (m_chunkOrder)
            m_chunkOrder->push_back(tag);
        if (!ReadChunk(tag, reader))
            return false;
    }
    return true;
}

bool CAinLoader::ReadChunk(std::uint32_t tag, Reader& reader)
{
    switch (tag) {
    case ainformat::kCode: return ReadCode(reader);
    case ainformat::kMessages: return ReadMessages(reader);
    case ainformat::kFunctions: return ReadFunctions(reader);
    case ainformat::kDelegates: return ReadDelegates(reader);
    case ainformat::kStructs: return ReadStructs(reader);
    case ainformat::kMain: return reader.ReadInt32(m_program.mainFunction);
    case ainformat::kGlobals: return ReadGlobals(reader);
    case ainformat::kLibraries: return ReadLibraries(reader);
    case ainformat::kSwitches: return ReadSwitches(reader);
    case ainformat::kStrings: return ReadStrings(reader);
    case ainformat::kGameVersion: return reader.ReadInt32(m_program.gameVersion);
    case ainformat::kVersion: return ReadVersion(reader);
    case ainformat::kObjectGroups: return ReadNameList(reader, m_program.objectGroups, false);
    case ainformat::kEnums: return ReadNameList(reader, m_program.enums, true);
    default:
        // An unknown chunk ends the load; with no length given there is no way to step over it.
        return Fail(FormatString(msg::kUnknownChunk, m_fileName.c_str(), TagText(tag).c_str()));
    }
}

bool CAinLoader::ReadCode(Reader& reader)
{
    std::int32_t size = 0;
    if (!ReadCount(reader, size, 1))
        return false;
    // An empty chunk leaves the code of an earlier one in place.
    if (size == 0)
        return true;
    // Points into the expanded block without copying; the bytes belong to m_image.
    m_file.m_code = reader.GetCursor();
    m_file.m_codeSize = static_cast<std::size_t>(size);
    return reader.Skip(size);
}

bool CAinLoader::ReadMessages(Reader& reader)
{
    std::int32_t count = 0, reserved = 0;
    if (!ReadCount(reader, count, 4) || !reader.ReadInt32(reserved) || reserved != 0)
        return false;
    m_program.messages.assign(static_cast<std::size_t>(count), {});
    for (auto& message : m_program.messages) {
        std::int32_t length = 0;
        if (!ReadCount(reader, length, 1))
            return false;
        // ReadCount has made sure that `length` bytes remain, so the range ends inside the data.
        // The text stays scrambled here; CAinFile::GetMessage undoes that on a copy.
        message.assign(reader.GetCursor(), reader.GetCursor() + length);
        reader.Skip(length);
    }
    return true;
}

bool CAinLoader::ReadFunctions(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kFunctionBytes))
        return false;
    auto& functions = m_program.functions;
    // Cleared first so that every record starts from its defaults: resize alone would keep old
    // records, with old texts and variables, when a second function chunk comes. The vector is
    // then sized once, because views of the names and a pointer in the facts are taken while it
    // fills.
    functions.clear();
    functions.resize(static_cast<std::size_t>(count));
    auto& addressMap = m_file.m_addressMap;
    addressMap.clear();
    addressMap.reserve(functions.size());
    // The names are entered once read, also those read before a record
    // that fails: the functions do not move from now on.
    std::vector<std::string_view> names;
    names.reserve(functions.size());
    std::vector<std::uint32_t> nameHashes;
    nameHashes.reserve(functions.size());
    // The facts may point at a function of the table just cleared, and the signature lists
    // describe those functions too, so all of them start anew with the table.
    m_functionFacts = {};
    m_file.m_signatures.Clear();
    m_signatures.clear();
    m_signatures.reserve(functions.size());
    m_signatureHashes.clear();
    m_signatureHashes.reserve(functions.size());
    m_laterSignatures.clear();
    bool read = true;
    for (std::int32_t i = 0; i < count; ++i) {
        SFunction& function = functions[static_cast<std::size_t>(i)];
        function.number = i;
        // The address stands before the name and outside the part shared with delegate types,
        // whose records have none.
        read = reader.ReadInt32(function.address) && reader.ReadCString(function.name) &&
               ReadFunctionBody(reader, function, true);
        if (!read)
            break;
        // Names and hashes are filled in step: entry i of both belongs to function i, which lets
        // the index hand back a function number.
        names.push_back(function.name);
        nameHashes.push_back(CNameIndex::Hash(function.name));
        addressMap.emplace_back(function.address, i);
        NoteFunction(function);
        NoteSignature(function);
    }
    m_functionFacts.known = read;
    // A name that several functions share would find an arbitrary one.
    m_file.m_nameMap.Clear();
    m_file.m_nameMap.InsertAll(names, nameHashes, true);
    if (!read)
        return false;
    const auto byAddress = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The stable sort keeps functions with equal addresses in file order, and unique then keeps
    // the first of each run. If functions 3 and 7 both start at 120, only (120, 3) remains, as
    // FindFunctionAt expects.
    if (!std::is_sorted(addressMap.begin(), addressMap.end(), byAddress))
        std::stable_sort(addressMap.begin(), addressMap.end(), byAddress);
    addressMap.erase(std::unique(addressMap.begin(), addressMap.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     addressMap.end());
    return true;
}

bool CAinLoader::ReadDelegates(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.Skip(4) || !reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kDelegateBytes))
        return false;
    m_program.delegates.assign(static_cast<std::size_t>(count), {});
    for (std::int32_t i = 0; i < count; ++i) {
        SFunction& delegate = m_program.delegates[static_cast<std::size_t>(i)];
        delegate.number = i;
        if (!reader.ReadCString(delegate.name) || !ReadFunctionBody(reader, delegate, false))
            return false;
    }
    return true;
}

bool CAinLoader::ReadStructs(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    m_program.structs.clear();
    // Cleared together with the structs, since its keys view their names.
    m_file.m_structNameMap.Clear();
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kStructBytes))
        return false;
    // Sized in full before the loop: a vector growing record by record would move the names that
    // the index already views.
    m_program.structs.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        SStruct& record = m_program.structs[static_cast<std::size_t>(i)];
        std::int32_t pairCount = 0, memberCount = 0;
        if (!reader.ReadCString(record.name) || !ReadCount(reader, pairCount, kPairBytes))
            return false;
        record.pairs.resize(static_cast<std::size_t>(pairCount));
        for (auto& pair : record.pairs) {
            if (!reader.ReadInt32(pair.first) || !reader.ReadInt32(pair.second))
                return false;
        }
        if (!reader.ReadInt32(record.constructor) || !reader.ReadInt32(record.destructor) ||
            !reader.ReadInt32(memberCount) || !ReadVariables(reader, memberCount, record.members))
            return false;
        // Entered only once the whole record has been read, with its place in the table as the
        // value FindStruct uses.
        m_file.m_structNameMap.Insert(record.name, i);
    }
    return true;
}

bool CAinLoader::ReadGlobals(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    m_program.globals.clear();
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kGlobalBytes))
        return false;
    m_program.globals.resize(static_cast<std::size_t>(count));
    // A global differs from other variables in its last word: the group index stands where
    // ReadVariable expects the initial value flag, so that function cannot be used here.
    for (auto& global : m_program.globals) {
        if (!reader.ReadCString(global.name) || !ReadRareString(reader, global.secondName) || !global.type.Read(reader) ||
            !reader.ReadInt32(global.groupIndex))
            return false;
    }
    return true;
}

bool CAinLoader::ReadLibraries(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kLibraryBytes))
        return false;
    auto& libraries = m_program.libraries;
    libraries.assign(static_cast<std::size_t>(count), {});
    for (auto& library : libraries) {
        std::int32_t functionCount = 0;
        if (!reader.ReadCString(library.name) || !reader.ReadInt32(functionCount))
            return false;
        // A library without functions is kept with an empty list, because scripts' library numbers
        // are positions in this table.
        if (functionCount < 1)
            continue;
        if (!Fits(reader, functionCount, kLibraryFunctionBytes))
            return false;
        library.functions.resize(static_cast<std::size_t>(functionCount));
        for (std::int32_t i = 0; i < functionCount; ++i) {
            SLibraryFunction& function = library.functions[static_cast<std::size_t>(i)];
            function.number = i;
            std::int32_t argumentCount = 0;
            if (!reader.ReadCString(function.name) || !reader.ReadInt32(function.returnType) ||
                !reader.ReadInt32(argumentCount))
                return false;
            if (argumentCount < 1)
                continue;
            if (!Fits(reader, argumentCount, kLibraryArgumentBytes))
                return false;
            function.argumentTypes.resize(static_cast<std::size_t>(argumentCount));
            // The argument names have to be read to get past them, but are not kept; one string
            // serves for all.
            std::string discarded;
            for (auto& type : function.argumentTypes) {
                if (!reader.ReadCString(discarded) || !reader.ReadInt32(type))
                    return false;
            }
        }
    }

    // The limit is checked after the whole chunk is read, so that one notice can name every
    // function above it. A function with 26 arguments passes, one with 27 adds a line.
    std::string overflows;
    for (const auto& library : libraries) {
        for (const auto& function : library.functions) {
            const auto argumentCount = static_cast<int>(function.argumentTypes.size());
            if (argumentCount > ainformat::kMaxLibraryArguments)
                overflows += FormatString(msg::kTooManyLibraryArguments, library.name.c_str(), function.name.c_str(),
                                          argumentCount);
        }
    }
    return overflows.empty() || Fail(std::move(overflows));
}

bool CAinLoader::ReadSwitches(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    if (!Fits(reader, count, kSwitchBytes))
        return false;
    m_program.switches.assign(static_cast<std::size_t>(count), {});
    for (auto& record : m_program.switches) {
        std::int32_t caseCount = 0;
        if (!reader.ReadInt32(record.caseType) || !reader.ReadInt32(record.defaultAddress) ||
            !ReadCount(reader, caseCount, kPairBytes))
            return false;
        record.cases.resize(static_cast<std::size_t>(caseCount));
        for (auto& entry : record.cases) {
            if (!reader.ReadInt32(entry.first) || !reader.ReadInt32(entry.second))
                return false;
        }
        // Plain values can be mapped at once. String cases hold string numbers, and the string
        // table may come in a later chunk, so BuildSwitchMaps deals with them.
        if (record.caseType != SSwitch::kStringCases) {
            record.values.reserve(record.cases.size());
            // Of two cases with the same value the later one wins: 5 -> 100 followed by 5 -> 200
            // leaves 200. Both stay in `cases`, and CheckAddresses looks at both targets.
            for (const auto& [value, address] : record.cases)
                record.values[value] = address;
        }
    }
    return true;
}

bool CAinLoader::ReadStrings(Reader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    const auto unsignedCount = static_cast<std::uint32_t>(count);
    if (unsignedCount == 0)
        return true;
    if (!Fits(reader, unsignedCount, 1))
        return false;
    // The strings are stored exactly as the table keeps them: one run of
    // NUL-terminated texts. Find where the run ends, then copy it whole.
    auto& offsets = m_program.stringOffsets;
    // At least one entry here, as FindTextStarts requires; a count of 0 has returned above.
    offsets.resize(unsignedCount);
    const std::uint8_t* start = reader.GetCursor();
    const std::size_t length = FindTextStarts(start, reader.Remaining(), offsets);
    // The data ended before the last of the counted texts was closed. A valid run cannot give 0,
    // for even an empty text takes one byte.
    if (length == 0)
        return false;
    // The offsets count from `start`, so they hold for the copied buffer without change.
    m_program.stringBuffer.assign(start, start + length);
    return reader.Skip(static_cast<int>(length));
}

bool CAinLoader::ReadVersion(Reader& reader)
{
    std::int32_t version = 0;
    if (!reader.ReadInt32(version))
        return false;
    return version == ainformat::kFormatVersion || Fail(FormatString(msg::kBadVersion, version));
}

bool CAinLoader::ReadNameList(Reader& reader, std::vector<std::string>& names, bool unsignedCount)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // The flag matters only for a count of 0: enums then keep the names they had, while object
    // groups fall through and are emptied. A negative count is refused by Fits either way.
    if (unsignedCount && count == 0)
        return true;
    if (!Fits(reader, count, 1))
        return false;
    names.assign(static_cast<std::size_t>(count), {});
    for (auto& name : names) {
        if (!reader.ReadCString(name))
            return false;
    }
    return true;
}

void CAinLoader::NoteFunction(SFunction& function)
{
    SetCallShape(function);
    SFunctionFacts& facts = m_functionFacts;
    // The two extremes are enough to tell whether every address lies inside the code; the code
    // chunk may not have been read yet, so the comparison itself waits for CheckAddresses.
    facts.lowestAddress = std::min(facts.lowestAddress, function.address);
    facts.highestAddress = std::max(facts.highestAddress, function.address);
    // Only the first is kept, since the load ends with it. The pointer holds until Complete
    // because the function table is not resized in between.
    if (!facts.firstUncallable && !IsCallable(function))
        facts.firstUncallable = &function;
}

void CAinLoader::NoteSignature(SFunction& function)
{
    const std::size_t number = m_signatures.size();
    // Each function gets its place at once, even when its signature must wait, so that the
    // position in both lists stays equal to the function number.
    m_signatures.emplace_back();
    m_signatureHashes.push_back(0);
    const std::span<const SVariable> arguments = function.Arguments();
    // The type names of such arguments come from tables that may not be read yet; MakeSignatures
    // builds these once all chunks are in.
    if (std::any_of(arguments.begin(), arguments.end(), [](const SVariable& v) { return v.type.IsNamedByTable(); }))
        m_laterSignatures.push_back(static_cast<std::int32_t>(number));
    else
        SetSignature(function, number);
}

void CAinLoader::SetSignature(SFunction& function, std::size_t number)
{
    m_signature.clear();
    m_file.AppendSignature(m_signature, function.name, function);
    // m_signature is only a work buffer, overwritten by the next call. The view has to be taken of
    // the copy held by the file object, which outlives the loader.
    function.signature = m_file.m_signatures.Add(m_signature);
    m_signatures[number] = function.signature;
    m_signatureHashes[number] = CNameIndex::Hash(function.signature);
}

bool CAinLoader::Complete()
{
    // Functions this load did not read (no function chunk) are looked at now.
    if (!m_functionFacts.known) {
        m_functionFacts = {};
        for (auto& function : m_program.functions)
            NoteFunction(function);
    }
    // The switch maps come first because they check string numbers, and the address check then
    // covers the jump targets of all cases.
    if (!BuildSwitchMaps() || !CheckAddresses())
        return false;
    if (m_functionFacts.firstUncallable &&
        !CheckCallable(*m_functionFacts.firstUncallable, msg::kFunctionTooManyArguments))
        return false;
    for (const auto& delegate : m_program.delegates) {
        if (!CheckCallable(delegate, msg::kDelegateTooManyArguments))
            return false;
    }
    // Binding reports its own failures.
    if (m_file.m_binder && !m_file.m_binder(m_file))
        return false;

    MakeSignatures();
    // Comes after CheckCallable has passed each delegate type.
    for (auto& delegate : m_program.delegates)
        delegate.plainValues = HasPlainValues(delegate);
    return true;
}

void CAinLoader::MakeSignatures()
{
    auto& functions = m_program.functions;
    // Functions this load did not read have none yet.
    if (!m_functionFacts.known) {
        // Treats every function as one that had to wait: the lists get an empty place for each,
        // and the loop below fills them.
        m_file.m_signatures.Clear();
        m_signatures.assign(functions.size(), {});
        m_signatureHashes.assign(functions.size(), 0);
        m_laterSignatures.resize(functions.size());
        for (std::size_t i = 0; i < functions.size(); ++i)
            m_laterSignatures[i] = static_cast<std::int32_t>(i);
    }
    for (const std::int32_t number : m_laterSignatures) {
        const auto index = static_cast<std::size_t>(number);
        SetSignature(functions[index], index);
    }
    // The same signature twice: the lower number stands for it (a
    // function's number is its place).
    m_file.m_signatureMap.Clear();
    // The position in the list is what FindFunctionBySignature later returns as the function
    // number.
    m_file.m_signatureMap.InsertAll(m_signatures, m_signatureHashes, false);
}

bool CAinLoader::BuildSwitchMaps()
{
    const int stringCount = m_program.StringCount();
    for (auto& record : m_program.switches) {
        if (record.caseType != SSwitch::kStringCases)
            continue;
        record.strings.clear();
        record.strings.reserve(record.cases.size());
        for (const auto& [value, address] : record.cases) {
            // A string case's value is a number in the string table. It is checked first, because
            // GetString gives null outside the table and a std::string key cannot be made from
            // null.
            if (value < 0 || value >= stringCount)
                return Fail(msg::kSwitchTableFailed);
            // Two string numbers may hold the same text; the later case then replaces the address
            // of the earlier one.
            record.strings[m_program.GetString(value)] = address;
        }
    }
    return true;
}

bool CAinLoader::CheckCallable(const SFunction& function, const char* message)
{
    return IsCallable(function) ||
           Fail(FormatString(message, m_fileName.c_str(), function.name.c_str(), function.argumentCount));
}

bool CAinLoader::CheckAddresses()
{
    // Signed and 64 bits wide, so that it compares correctly with negative addresses. With 100
    // bytes of code, address 99 is inside and 100 is not; without any code every address is
    // outside.
    const auto codeSize = static_cast<std::int64_t>(m_file.m_codeSize);
    const auto inside = [codeSize](std::int32_t address) { return address >= 0 && address < codeSize; };
    // The functions are looked at one by one only when one lies outside.
    if (m_functionFacts.lowestAddress < 0 || m_functionFacts.highestAddress >= codeSize) {
        for (const auto& function : m_program.functions) {
            if (!inside(function.address))
                return Fail(FormatString(msg::kFunctionOutsideCode, m_fileName.c_str(), function.name.c_str(),
                                         function.address));
        }
    }
    for (std::size_t i = 0; i < m_program.switches.size(); ++i) {
        const SSwitch& record = m_program.switches[i];
        // Only -1 stands for "no default" and is let through; any other negative address is
        // refused.
        if (record.defaultAddress != -1 && !inside(record.defaultAddress))
            return Fail(FormatString(msg::kSwitchOutsideCode, m_fileName.c_str(), static_cast<int>(i),
                                     record.defaultAddress));
        // Goes through the list as read, not the maps, so that a target replaced by a later equal
        // case is checked too.
        for (const auto& entry : record.cases) {
            if (!inside(entry.second))
                return Fail(FormatString(msg::kSwitchOutsideCode, m_fileName.c_str(), static_cast<int>(i),
                                         entry.second));
        }
    }
    return true;
}

} // namespace tarnvm
