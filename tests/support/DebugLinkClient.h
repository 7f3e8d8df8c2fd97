#pragma once

#include "platform/MessageLink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The payload of an answer as a debugger program reads it: the mapping of
// that name opened, its length word checked against the mapping's size,
// the payload copied. Empty when the mapping is missing or its length does
// not fit.
std::optional<std::vector<std::uint8_t>> ReadAnswerMapping(const std::string& name);

// The mapping a debugger program reads for an answer message; "" for
// messages that carry none. The editor's request (0x401) names a mapping
// that holds its text without a length word: its payload is the mapping's
// whole bytes.
std::string AnswerMappingOf(std::uint32_t message);

// The test process as a debugger program: its own link endpoint (the
// process id), requests sent to merel's link number, and every record that
// reaches it kept; an answer's mapping is copied while merel's send waits
// for us. Its own sends wait long for merel, which may be slow under the
// sanitizers on a busy machine.
class CDebugLinkClient {
public:
    // Opens the endpoint under the number (the process id when 0).
    explicit CDebugLinkClient(std::uint32_t number = 0);

    bool IsOpen() const { return m_link.IsOpen(); }
    std::uint32_t GetNumber() const { return m_number; }

    // The block's connect message announcing this endpoint.
    bool Connect(std::uint32_t target, std::uint32_t connectMessage);
    // A sent record, waited for while our own endpoint is served.
    bool Send(std::uint32_t target, std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0);
    bool Post(std::uint32_t target, std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0);
    // A request and its answer's payload; empty when no answer came.
    std::optional<std::vector<std::uint8_t>> Request(std::uint32_t target, std::uint32_t message,
                                                     std::uint32_t wParam = 0, std::uint32_t lParam = 0);
    // Serves the endpoint until a record of that message has arrived (true)
    // or the time is up.
    bool WaitForRecord(std::uint32_t message, int timeoutMs = 60000);
    // The messages received, in order, and their parameters.
    const std::vector<std::uint32_t>& Received() const { return m_received; }
    struct SRecord {
        std::uint32_t message = 0;
        std::uint32_t wParam = 0;
        std::uint32_t lParam = 0;
    };
    const std::vector<SRecord>& Records() const { return m_records; }
    // Runs for each record that reaches us, before it is answered: a
    // program that asks back or takes its time over an answer.
    void SetOnRecord(std::function<void(const SRecord&)> onRecord) { m_onRecord = std::move(onRecord); }
    void ClearReceived()
    {
        m_received.clear();
        m_records.clear();
    }
    // The payload of the last answer read outside a request (0x808 during
    // a connect), taken.
    std::optional<std::vector<std::uint8_t>> TakeAnswer() { return std::exchange(m_answer, std::nullopt); }
    // The variable viewer's value request: its mapping "QuillVMDPVReceive"
    // holds the length word (declared, which may lie; -1 for the true
    // length) and the payload while 0x807 is sent.
    bool SendValue(std::uint32_t target, const std::vector<std::uint8_t>& payload, std::int64_t declared = -1);
    // As the outside development environment: the mapping of each log
    // text (WM_USER), whole, NUL included; "" when it could not be read.
    const std::vector<std::string>& LogTexts() const { return m_logTexts; }
    // While set, answer mappings are left unread (a program that is busy).
    void SetReadAnswers(bool read) { m_readAnswers = read; }

private:
    platform::CMessageLink m_link{std::chrono::minutes(2)};
    std::uint32_t m_number;
    std::vector<std::uint32_t> m_received;
    std::vector<SRecord> m_records;
    std::optional<std::vector<std::uint8_t>> m_answer;
    std::vector<std::string> m_logTexts;
    bool m_readAnswers = true;
    std::function<void(const SRecord&)> m_onRecord;
};

// The payloads, decoded. Each decoder fails (empty) on a payload that does
// not end where its records end.
struct SLogChannel {
    std::string name;
    std::string text;
};
std::optional<std::vector<SLogChannel>> DecodeLogChannels(const std::vector<std::uint8_t>& payload);

struct SSoundChannel {
    bool lowLevel = false;
    std::int32_t number = 0;
    std::string name;
    std::int32_t top = 0;
    bool playing = false;
    float volume = 0.0f;
    std::int32_t position = 0;
    std::int32_t length = 0;
    std::vector<std::int32_t> chain;
};
std::optional<std::vector<SSoundChannel>> DecodeSoundChannels(const std::vector<std::uint8_t>& payload);

// One picture of a part image; a missing surface has no size.
struct SPartPicture {
    bool present = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};
struct SPartImage {
    std::int32_t version = 0;
    // States 1 to 3, each the pictures it was written with.
    std::vector<SPartPicture> states[3];
};
std::optional<SPartImage> DecodePartImage(const std::vector<std::uint8_t>& payload);

// The variable viewer's payloads (block 0x800); each ends with the total of
// the page sizes, kept as `total`.
struct SPageListEntry {
    std::int32_t kind = 0;
    std::string name;
    std::int32_t refCount = 0;
};
struct SPageList {
    std::vector<SPageListEntry> pages;
    std::uint32_t total = 0;
};
std::optional<SPageList> DecodePageList(const std::vector<std::uint8_t>& payload);

// One listed slot. Arrays leave type and name empty; a delegate entry has
// its line as the value text, the object page as the value and that
// page's count.
struct SPageEntry {
    std::string type;
    std::string name;
    std::int32_t value = 0;
    std::string valueText;
    bool reference = false;
    std::int32_t refCount = 0;
};
struct SPageContent {
    std::int32_t kind = -1;
    // The function, array type or struct name; a string page's text.
    std::string title;
    std::vector<SPageEntry> entries;
    std::uint32_t total = 0;
};
std::optional<SPageContent> DecodePageContent(const std::vector<std::uint8_t>& payload);

struct SFrame {
    std::string function;
    std::int32_t localPage = -1;
    std::int32_t structPage = -1;
};
struct SCallStack {
    std::vector<SFrame> frames;
    std::uint32_t total = 0;
};
std::optional<SCallStack> DecodeCallStack(const std::vector<std::uint8_t>& payload);

// 0x808: the globals, the call stack and the page shown.
struct SShownPage {
    SPageContent globals;
    SCallStack stack;
    SPageContent page;
};
std::optional<SShownPage> DecodeShownPage(const std::vector<std::uint8_t>& payload);

struct SCountMismatch {
    std::int32_t page = 0;
    std::int32_t refCount = 0;
    std::int32_t counted = 0;
    std::string name;
};
std::optional<std::vector<SCountMismatch>> DecodeCountMismatches(const std::vector<std::uint8_t>& payload);

struct SPageReference {
    std::int32_t kind = 0;
    std::int32_t page = 0;
    std::int32_t slot = 0;
    std::string owner;
    std::string entry;
};
std::optional<std::vector<SPageReference>> DecodePageReferences(const std::vector<std::uint8_t>& payload);

// The script debugger's payloads (block 0x900).
struct SDebugVariable {
    std::int32_t scope = 0;
    std::int32_t typeCode = 0;
    std::string typeName;
    std::string name;
};
struct SDebugInfoFile {
    std::string name;
    std::string text;
    std::vector<SDebugVariable> variables;
};
struct SDebugInfoFunction {
    std::string name;
    std::string text;
    std::int32_t value = 0;
};
struct SDebugInfoStruct {
    SDebugInfoFunction record;
    std::vector<SDebugInfoFunction> methods;
};
struct SDebugInfo {
    std::vector<SDebugInfoFile> files;
    std::vector<SDebugInfoStruct> structs;
    std::vector<SDebugInfoFunction> functions;
};
std::optional<SDebugInfo> DecodeDebugInfo(const std::vector<std::uint8_t>& payload);

struct SBreakPointRecord {
    std::int32_t file = 0;
    std::int32_t line = 0;
    bool enabled = false;
};
std::optional<std::vector<SBreakPointRecord>> DecodeBreakPoints(const std::vector<std::uint8_t>& payload);

struct SDebugFrame {
    std::int32_t localPage = 0;
    std::string function;
    std::string display;
    std::int32_t returnFile = -1;
    std::int32_t returnLine = -1;
};
std::optional<std::vector<SDebugFrame>> DecodeDebugFrames(const std::vector<std::uint8_t>& payload);

// One text (0x909).
std::optional<std::string> DecodeText(const std::vector<std::uint8_t>& payload);

// 0x90C and 0x90D: the count, then the entries that follow it.
struct SListedEntry {
    std::int32_t type = 0;
    std::string typeText;
    std::string name;
    std::int32_t value = 0;
    std::string valueText;
};
struct SEntryListing {
    std::int32_t count = 0;
    std::vector<SListedEntry> entries;
};
std::optional<SEntryListing> DecodeEntryListing(const std::vector<std::uint8_t>& payload);

} // namespace testsupport
