/*
 * Plays the debugger's side of the message link for tests: it sends requests, copies the shared
 * mappings in which answers arrive, and turns the copied bytes into plain structs. The handler
 * that the constructor gives to the link stores what comes in, filling the record lists and
 * m_answer while the client waits inside Send or serves the link in WaitForRecord. Request depends
 * on this: it clears m_answer, sends, and takes what the handler left there. The decoders share no
 * state with the client; they walk a payload from front to back and give nullopt when a read fails
 * or the records and the payload do not end together.
 */
#include "tests/support/DebugLinkClient.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/win32only/FileMapping.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace testsupport {

// The mapping starts with a four-byte length, lowest byte first, and the payload follows it. A
// length of zero gives an empty vector, which is not the same as nullopt.
std::optional<std::vector<std::uint8_t>> ReadAnswerMapping(const std::string& name)
{
    win32only::CFileMapping mapping;
    std::uint8_t bytes[4];
    if (!mapping.Open(name) || mapping.GetSize() < 4 || mapping.Read(0, bytes, 4) < 4)
        return std::nullopt;
    // Bytes 2C 01 00 00 give 0x2C + 0x100 = 300. The top byte is widened to unsigned before its
    // shift, because as a plain int a value of 0x80 or more would be shifted into the sign bit.
    const std::uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
    // Subtracting from the size cannot wrap, since at least 4 was checked above; adding 4 to a
    // length near 0xFFFFFFFF would. Bytes behind the declared length are ignored.
    if (length > mapping.GetSize() - 4)
        return std::nullopt;
    std::vector<std::uint8_t> payload(length);
    if (mapping.Read(4, payload.data(), length) < length)
        return std::nullopt;
    return payload;
}

namespace {

// For mappings without a length word: the result is as long as the mapping, so it also holds
// whatever follows the text, such as its NUL.
std::optional<std::vector<std::uint8_t>> ReadWholeMapping(const std::string& name)
{
    win32only::CFileMapping mapping;
    if (!mapping.Open(name))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(mapping.GetSize());
    // Cut to the number of bytes really read, so that a short read does not leave zero bytes at
    // the end that look like content.
    bytes.resize(mapping.Read(0, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

// The constructor's handler takes the empty name as "nothing to read". Several messages share one
// mapping name, so the name alone does not tell which layout the payload has; the caller picks the
// decoder by the message.
std::string AnswerMappingOf(std::uint32_t message)
{
    switch (message) {
    case 0x501:
    case 0x502: return "QuillVMParts";
    case 0x602: return "QuillVMLogViewer";
    case 0x702: return "QuillVMSound";
    case 0x802:
    case 0x803:
    case 0x804:
    case 0x808:
    case 0x809:
    case 0x80A: return "QuillVMDPVariable";
    case 0x902:
    case 0x903:
    case 0x906:
    case 0x909:
    case 0x90C:
    case 0x90D: return "QuillVMDPAnalysis";
    case 0x401: return "QuillOpenSourceFile";
    case 0x400: return "QuillVMOutput";
    default: return "";
    }
}

CDebugLinkClient::CDebugLinkClient(std::uint32_t number)
    : m_number(number ? number : static_cast<std::uint32_t>(::getpid()))
{
    // The handler captures this, so the client must stay at its address while the link can still
    // call it. The order inside matters: the record is stored and its mapping copied before
    // m_onRecord runs, and the return of 0 comes last.
    m_link.Open(m_number, [this](const platform::CMessageLink::SRecord& record) {
        m_received.push_back(record.message);
        m_records.push_back({record.message, record.wParam, record.lParam});
        const std::string mapping = AnswerMappingOf(record.message);
        if (record.message == 0x400) {
            // A log text, whole as its mapping holds it.
            const auto text = ReadWholeMapping(mapping);
            // An unreadable text still adds an entry, which keeps m_logTexts in step with the
            // 0x400 records received. SetReadAnswers has no effect on this branch.
            m_logTexts.push_back(text ? std::string(text->begin(), text->end()) : std::string());
        } else if (!mapping.empty() && m_readAnswers) {
            // The newest answer replaces an older one, even when its mapping could not be read and
            // the result is nullopt. 0x401 has no length word, so its first four bytes must not be
            // taken for one.
            m_answer = record.message == 0x401 ? ReadWholeMapping(mapping) : ReadAnswerMapping(mapping);
        }
        // At this point m_answer already holds this record's payload. A callback that calls
        // Request resets it, so a callback that needs the payload has to take it first.
        if (m_onRecord)
            m_onRecord({record.message, record.wParam, record.lParam});
        return 0;
    });
}

// The own number travels as lParam, which gives the target the address for its answers; wParam
// stays 0.
bool CDebugLinkClient::Connect(std::uint32_t target, std::uint32_t connectMessage)
{
    return Send(target, connectMessage, 0, m_number);
}

// The receiver's result value is dropped. The returned bool is the link's own and does not say
// what the receiver made of the message.
bool CDebugLinkClient::Send(std::uint32_t target, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    std::int32_t result = 0;
    return m_link.Send(target, {message, wParam, lParam}, result);
}

bool CDebugLinkClient::Post(std::uint32_t target, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return m_link.Post(target, {message, wParam, lParam});
}

// Works only for answers that arrive while Send is still waiting, because m_answer is looked at
// right after it returns. If the send succeeds but no answer mapping was read in that time, the
// result is nullopt; after several answers it is the last one.
std::optional<std::vector<std::uint8_t>> CDebugLinkClient::Request(std::uint32_t target, std::uint32_t message,
                                                                   std::uint32_t wParam, std::uint32_t lParam)
{
    // Drops an answer left from earlier traffic, which would otherwise be returned as the answer
    // to this request.
    m_answer.reset();
    if (!Send(target, message, wParam, lParam))
        return std::nullopt;
    // Moves the payload out and leaves m_answer empty, so that a later TakeAnswer does not hand
    // out the same answer again.
    return std::exchange(m_answer, std::nullopt);
}

// The mapping is a local and goes away on return, so the target has to read it during the send.
// That is why this uses Send and not Post.
bool CDebugLinkClient::SendValue(std::uint32_t target, const std::vector<std::uint8_t>& payload, std::int64_t declared)
{
    win32only::CFileMapping mapping;
    if (!mapping.Create("QuillVMDPVReceive", static_cast<std::uint32_t>(payload.size() + 4)))
        return false;
    // A negative value stands for the true size. With a payload of 10 bytes and declared 500, the
    // mapping is made for 14 bytes while its length word says 500, which lets a test see how the
    // receiver treats a length that does not fit.
    const auto length = static_cast<std::uint32_t>(declared < 0 ? payload.size() : declared);
    if (!mapping.Write(0, &length, 4) || !mapping.Write(4, payload.data(), payload.size()))
        return false;
    return Send(target, 0x807);
}

// Records that came before the call count too, so a match already in m_received returns true at
// once. Call ClearReceived first to wait for a fresh one.
bool CDebugLinkClient::WaitForRecord(std::uint32_t message, int timeoutMs)
{
    // One deadline for the whole wait, so unrelated records that arrive meanwhile do not extend
    // it. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The list is searched before the time is checked, so a record served in the last round is
        // still found, and a timeout of 0 still gets one look.
        for (const std::uint32_t received : m_received) {
            if (received == message)
                return true;
        }
        // The cast cuts off fractions, so less than one millisecond left counts as time up.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{m_link.GetFd(), POLLIN, 0};
        // Waits at most 100 ms a round: with 250 ms left the rounds last up to 100, 100 and 50. A
        // poll that fails or is interrupted just leads to the next round. Serve runs the handler,
        // which appends to m_received, so it must stay outside the loop over that list.
        if (::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 100))) > 0)
            m_link.Serve();
    }
}

// Layout: a count, then a name and a text per channel. A count of 0 with nothing behind it gives
// an empty list, not nullopt.
std::optional<std::vector<SLogChannel>> DecodeLogChannels(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    std::int32_t count = 0;
    if (!reader.ReadInt32(count) || count < 0)
        return std::nullopt;
    std::vector<SLogChannel> channels(static_cast<std::size_t>(count));
    for (SLogChannel& channel : channels) {
        if (!reader.ReadCString(channel.name) || !reader.ReadCString(channel.text))
            return std::nullopt;
    }
    // Leftover bytes mean that the count or the record layout does not match what was written, so
    // the channels read so far are not passed on.
    if (reader.Remaining() != 0)
        return std::nullopt;
    return channels;
}

// Records differ in length, because each one ends with a chain that has its own count. A wrong
// chain length therefore shifts the fields of the channels behind it.
std::optional<std::vector<SSoundChannel>> DecodeSoundChannels(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    std::int32_t count = 0;
    if (!reader.ReadInt32(count) || count < 0)
        return std::nullopt;
    std::vector<SSoundChannel> channels;
    for (std::int32_t i = 0; i < count; ++i) {
        SSoundChannel c;
        std::int32_t chainLength = 0;
        if (!reader.ReadBool(c.lowLevel) || !reader.ReadInt32(c.number) || !reader.ReadCString(c.name) ||
            !reader.ReadInt32(c.top) || !reader.ReadBool(c.playing) || !reader.ReadFloat(c.volume) ||
            !reader.ReadInt32(c.position) || !reader.ReadInt32(c.length) || !reader.ReadInt32(chainLength) ||
            chainLength < 0)
            return std::nullopt;
        c.chain.resize(static_cast<std::size_t>(chainLength));
        for (std::int32_t& group : c.chain) {
            if (!reader.ReadInt32(group))
                return std::nullopt;
        }
        channels.push_back(std::move(c));
    }
    if (reader.Remaining() != 0)
        return std::nullopt;
    return channels;
}

// Layout: the version, then three states in order, each with its own picture count. A state
// without pictures is still present as a count of 0.
std::optional<SPartImage> DecodePartImage(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    SPartImage image;
    if (!reader.ReadInt32(image.version))
        return std::nullopt;
    for (std::vector<SPartPicture>& state : image.states) {
        std::int32_t count = 0;
        if (!reader.ReadInt32(count) || count < 0)
            return std::nullopt;
        for (std::int32_t i = 0; i < count; ++i) {
            SPartPicture picture;
            std::int32_t width = 0;
            std::int32_t height = 0;
            if (!reader.ReadBool(picture.present))
                return std::nullopt;
            // A missing picture consists of its flag alone, with no size or pixels behind it. It
            // is kept as an entry, so the positions of the later pictures do not move.
            if (picture.present) {
                if (!reader.ReadInt32(width) || !reader.ReadInt32(height) || width < 0 || height < 0)
                    return std::nullopt;
                picture.width = static_cast<std::uint32_t>(width);
                picture.height = static_cast<std::uint32_t>(height);
                // Four bytes per pixel: 16 by 8 gives 512. The width is widened first so that the
                // product is not formed in 32 bits; both sides are below 2^31, so it fits a 64-bit
                // size_t.
                const std::size_t size = std::size_t(picture.width) * picture.height * 4;
                // Pixels cannot take more room than the whole payload. This has to come before the
                // resize, or a false size would ask for a huge buffer.
                if (size > payload.size())
                    return std::nullopt;
                picture.pixels.resize(size);
                if (!reader.ReadBytes(picture.pixels.data(), static_cast<int>(picture.pixels.size())))
                    return std::nullopt;
            }
            state.push_back(std::move(picture));
        }
    }
    if (reader.Remaining() != 0)
        return std::nullopt;
    return image;
}

namespace {

// The operands stand in payload order, and && stops at the first field that fails. Reordering them
// would change which bytes go to which field.
bool ReadPageEntry(fileimage::CFileImageAnalyser& reader, SPageEntry& entry)
{
    return reader.ReadCString(entry.type) && reader.ReadCString(entry.name) && reader.ReadInt32(entry.value) &&
           reader.ReadCString(entry.valueText) && reader.ReadBool(entry.reference) && reader.ReadInt32(entry.refCount);
}

// The reader delivers a signed word; the cast keeps its bits, so a stored total above 2^31 - 1
// comes out right: -1 becomes 4294967295.
bool ReadTotal(fileimage::CFileImageAnalyser& reader, std::uint32_t& total)
{
    std::int32_t value = 0;
    if (!reader.ReadInt32(value))
        return false;
    total = static_cast<std::uint32_t>(value);
    return true;
}

// Bounds the count before the callers resize by it: a count of 1000000 with 20 bytes left fails
// here and allocates nothing.
bool ReadCount(fileimage::CFileImageAnalyser& reader, std::int32_t& count)
{
    // No record is shorter than a byte.
    return reader.ReadInt32(count) && count >= 0 && static_cast<std::size_t>(count) <= reader.Remaining();
}

// The kind read first selects the layout, and content.kind keeps it for the caller. Kinds 0, 1 and
// 4 hold full entries, 2 a title alone, 3 and 5 shortened entries. An unknown kind fails, since it
// is not known where its data would end.
bool ReadPageContent(fileimage::CFileImageAnalyser& reader, SPageContent& content)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(content.kind))
        return false;
    switch (content.kind) {
    case 0:
    case 1:
    case 4:
        // Kind 0 has no title in the payload, so content.title stays empty. For the others the
        // count comes before the title.
        if (!ReadCount(reader, count) || (content.kind != 0 && !reader.ReadCString(content.title)))
            return false;
        content.entries.resize(static_cast<std::size_t>(count));
        for (SPageEntry& entry : content.entries) {
            if (!ReadPageEntry(reader, entry))
                return false;
        }
        break;
    case 2:
        if (!reader.ReadCString(content.title))
            return false;
        break;
    case 3:
        if (!ReadCount(reader, count) || !reader.ReadCString(content.title))
            return false;
        content.entries.resize(static_cast<std::size_t>(count));
        for (SPageEntry& entry : content.entries) {
            if (!reader.ReadInt32(entry.value) || !reader.ReadCString(entry.valueText) ||
                !reader.ReadBool(entry.reference) || !reader.ReadInt32(entry.refCount))
                return false;
        }
        break;
    case 5:
        if (!ReadCount(reader, count))
            return false;
        content.entries.resize(static_cast<std::size_t>(count));
        for (SPageEntry& entry : content.entries) {
            // Here the text comes before the value, the reverse of kind 3. Type, name and
            // reference are not in the payload and keep their defaults.
            if (!reader.ReadCString(entry.valueText) || !reader.ReadInt32(entry.value) ||
                !reader.ReadInt32(entry.refCount))
                return false;
        }
        break;
    default: return false;
    }
    return ReadTotal(reader, content.total);
}

// The stack ends with a total of its own, also when it stands between two pages in
// DecodeShownPage.
bool ReadCallStack(fileimage::CFileImageAnalyser& reader, SCallStack& stack)
{
    std::int32_t count = 0;
    if (!ReadCount(reader, count))
        return false;
    stack.frames.resize(static_cast<std::size_t>(count));
    for (SFrame& frame : stack.frames) {
        if (!reader.ReadCString(frame.function) || !reader.ReadInt32(frame.localPage) ||
            !reader.ReadInt32(frame.structPage))
            return false;
    }
    return ReadTotal(reader, stack.total);
}

// Runs the reader over the whole payload; empty unless it ends there.
template <class T, class Read>
std::optional<T> DecodeWhole(const std::vector<std::uint8_t>& payload, Read read)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    T value{};
    // A reader may leave the value half filled when it fails; the value is dropped here and does
    // not reach the caller.
    if (!read(reader, value) || reader.Remaining() != 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SPageList> DecodePageList(const std::vector<std::uint8_t>& payload)
{
    return DecodeWhole<SPageList>(payload, [](fileimage::CFileImageAnalyser& reader, SPageList& list) {
        std::int32_t count = 0;
        if (!ReadCount(reader, count))
            return false;
        list.pages.resize(static_cast<std::size_t>(count));
        for (SPageListEntry& page : list.pages) {
            if (!reader.ReadInt32(page.kind) || !reader.ReadCString(page.name) || !reader.ReadInt32(page.refCount))
                return false;
        }
        return ReadTotal(reader, list.total);
    });
}

std::optional<SPageContent> DecodePageContent(const std::vector<std::uint8_t>& payload)
{
    return DecodeWhole<SPageContent>(payload, ReadPageContent);
}

std::optional<SCallStack> DecodeCallStack(const std::vector<std::uint8_t>& payload)
{
    return DecodeWhole<SCallStack>(payload, ReadCallStack);
}

// The three parts follow one another without lengths between them, so each reader must stop
// exactly at the end of its part. A misread in the globals spoils the stack and the page as well.
std::optional<SShownPage> DecodeShownPage(const std::vector<std::uint8_t>& payload)
{
    return DecodeWhole<SShownPage>(payload, [](fileimage::CFileImageAnalyser& reader, SShownPage& shown) {
        return ReadPageContent(reader, shown.globals) && ReadCallStack(reader, shown.stack) &&
               ReadPageContent(reader, shown.page);
    });
}

// Unlike the page list, this payload has no total at its end; a total word there would make
// DecodeWhole fail.
std::optional<std::vector<SCountMismatch>> DecodeCountMismatches(const std::vector<std::uint8_t>& payload)
{
    using List = std::vector<SCountMismatch>;
    return DecodeWhole<List>(payload, [](fileimage::CFileImageAnalyser& reader, List& list) {
        std::int32_t count = 0;
        if (!ReadCount(reader, count))
            return false;
        list.resize(static_cast<std::size_t>(count));
        for (SCountMismatch& record : list) {
            if (!reader.ReadInt32(record.page) || !reader.ReadInt32(record.refCount) ||
                !reader.ReadInt32(record.counted) || !reader.ReadCString(record.name))
                return false;
        }
        return true;
    });
}

// Ends after its last record without a total, like the count mismatches.
std::optional<std::vector<SPageReference>> DecodePageReferences(const std::vector<std::uint8_t>& payload)
{
    using List = std::vector<SPageReference>;
    return DecodeWhole<List>(payload, [](fileimage::CFileImageAnalyser& reader, List& list) {
        std::int32_t count = 0;
        if (!ReadCount(reader, count))
            return false;
        list.resize(static_cast<std::size_t>(count));
        for (SPageReference& record : list) {
            if (!reader.ReadInt32(record.kind) || !reader.ReadInt32(record.page) || !reader.ReadInt32(record.slot) ||
                !reader.ReadCString(record.owner) || !reader.ReadCString(record.entry))
                return false;
        }
        return true;
    });
}

namespace {

// Serves for free functions, for methods and for the head of a struct, which share one layout.
bool ReadDebugFunction(fileimage::CFileImageAnalyser& reader, SDebugInfoFunction& function)
{
    return reader.ReadCString(function.name) && reader.ReadCString(function.text) && reader.ReadInt32(function.value);
}

bool ReadDebugVariable(fileimage::CFileImageAnalyser& reader, SDebugVariable& variable)
{
    std::int32_t skipped = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    if (!reader.ReadInt32(variable.scope) || !reader.ReadInt32(variable.typeCode) ||
        !reader.ReadCString(variable.typeName) || !reader.ReadCString(variable.name))
        return false;
    // These seven words, and the float and string after them, are not kept but must be read,
    // because the next variable starts right behind them.
    for (int i = 0; i < 7; ++i) {
        if (!reader.ReadInt32(skipped))
            return false;
    }
    return reader.ReadFloat(floatValue) && reader.ReadCString(stringValue);
}

} // namespace

// Three lists follow one another: files with their variables, structs with their methods, then
// functions. The one count variable is reused by the inner lists; this works because each vector
// is resized before the next count is read and the loops run over the vectors.
std::optional<SDebugInfo> DecodeDebugInfo(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    SDebugInfo info;
    std::int32_t count = 0;
    if (!ReadCount(reader, count))
        return std::nullopt;
    info.files.resize(static_cast<std::size_t>(count));
    for (SDebugInfoFile& file : info.files) {
        if (!reader.ReadCString(file.name) || !reader.ReadCString(file.text) || !ReadCount(reader, count))
            return std::nullopt;
        file.variables.resize(static_cast<std::size_t>(count));
        for (SDebugVariable& variable : file.variables) {
            if (!ReadDebugVariable(reader, variable))
                return std::nullopt;
        }
    }
    if (!ReadCount(reader, count))
        return std::nullopt;
    info.structs.resize(static_cast<std::size_t>(count));
    for (SDebugInfoStruct& record : info.structs) {
        if (!ReadDebugFunction(reader, record.record) || !ReadCount(reader, count))
            return std::nullopt;
        record.methods.resize(static_cast<std::size_t>(count));
        for (SDebugInfoFunction& method : record.methods) {
            if (!ReadDebugFunction(reader, method))
                return std::nullopt;
        }
    }
    if (!ReadCount(reader, count))
        return std::nullopt;
    info.functions.resize(static_cast<std::size_t>(count));
    for (SDebugInfoFunction& function : info.functions) {
        if (!ReadDebugFunction(reader, function))
            return std::nullopt;
    }
    if (reader.Remaining() != 0)
        return std::nullopt;
    return info;
}

std::optional<std::vector<SBreakPointRecord>> DecodeBreakPoints(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    std::int32_t count = 0;
    if (!ReadCount(reader, count))
        return std::nullopt;
    std::vector<SBreakPointRecord> points(static_cast<std::size_t>(count));
    for (SBreakPointRecord& point : points) {
        if (!reader.ReadInt32(point.file) || !reader.ReadInt32(point.line) || !reader.ReadBool(point.enabled))
            return std::nullopt;
    }
    if (reader.Remaining() != 0)
        return std::nullopt;
    return points;
}

// The local page comes before the function name here, while ReadCallStack expects the name first,
// so the two readers cannot stand in for each other.
std::optional<std::vector<SDebugFrame>> DecodeDebugFrames(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    std::int32_t count = 0;
    if (!ReadCount(reader, count))
        return std::nullopt;
    std::vector<SDebugFrame> frames(static_cast<std::size_t>(count));
    for (SDebugFrame& frame : frames) {
        if (!reader.ReadInt32(frame.localPage) || !reader.ReadCString(frame.function) ||
            !reader.ReadCString(frame.display) || !reader.ReadInt32(frame.returnFile) ||
            !reader.ReadInt32(frame.returnLine))
            return std::nullopt;
    }
    if (reader.Remaining() != 0)
        return std::nullopt;
    return frames;
}

std::optional<std::string> DecodeText(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    std::string text;
    if (!reader.ReadCString(text) || reader.Remaining() != 0)
        return std::nullopt;
    return text;
}

// The count is kept as sent and is not compared with the entries found, so a test can check one
// against the other. ReadCount still demands at least that many bytes behind it.
std::optional<SEntryListing> DecodeEntryListing(const std::vector<std::uint8_t>& payload)
{
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    SEntryListing listing;
    if (!ReadCount(reader, listing.count))
        return std::nullopt;
    // Reads until the payload is used up, so no check for leftovers is needed afterwards; an entry
    // that breaks off midway fails the whole listing.
    while (reader.Remaining() != 0) {
        SListedEntry entry;
        if (!reader.ReadInt32(entry.type) || !reader.ReadCString(entry.typeText) || !reader.ReadCString(entry.name) ||
            !reader.ReadInt32(entry.value) || !reader.ReadCString(entry.valueText))
            return std::nullopt;
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

} // namespace testsupport
