// Seeds of the targets over requests: the messages a debugger program
// sends over the link, and the texts the downloader converts.
#include "debug/dpanalysis/BreakPointFile.h"
#include "fuzz/seeds/Seeds.h"
#include "host/httpdownloader/DownloaderText.h"

#include <cstring>
#include <initializer_list>

namespace fuzzseeds {

namespace {

struct SRequest {
    std::uint8_t choice;
    std::uint32_t first;
    std::uint32_t second;
};

// A 32-bit word in the machine's order.
void AppendWord(Bytes& bytes, std::uint32_t word)
{
    std::uint8_t raw[4];
    std::memcpy(raw, &word, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The targets' request lists: a choosing byte, then two 32-bit words.
Bytes Requests(std::initializer_list<SRequest> requests)
{
    Bytes bytes;
    for (const SRequest& request : requests) {
        bytes.push_back(request.choice);
        AppendWord(bytes, request.first);
        AppendWord(bytes, request.second);
    }
    return bytes;
}

constexpr std::uint32_t kNone = 0xFFFFFFFF;

} // namespace

SeedList ScriptDebuggerMessagesSeeds()
{
    // Requests 0 to 13 are the messages 0x900 to 0x90D; 14 tells the trace
    // hook of a code offset; 15 replaces the breakpoint file by the rest.
    Bytes session = Requests({{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {6, 0, 0}});
    for (std::uint32_t variable = 0; variable < 9; ++variable) {
        const Bytes text = Requests({{9, 0, variable}});
        session.insert(session.end(), text.begin(), text.end());
    }
    const Bytes listings = Requests({{11, 0, 1}, {12, kNone, 0}, {13, 0, 0}, {13, 0, 2}, {10, 0, 3}});
    session.insert(session.end(), listings.begin(), listings.end());

    const Bytes breakpoints = Requests(
        {{7, 0, 3}, {7, 0, 12}, {8, 0, 3}, {14, 0, 0}, {14, 40, 0}, {5, 1, 0}, {6, 0, 0}, {7, 0, 12}, {3, 0, 0}});

    std::vector<dpanalysis::CBreakPointFile::SPoint> points(3);
    points[0] = {"code.asm", 2, true, "", 0};
    points[1] = {"code.asm", 11, false, "a == 3", 1};
    points[2] = {"code.asm", 12, true, "g", 2};
    Bytes file = Requests({{15, 0, 0}});
    const std::string text = dpanalysis::CBreakPointFile::Format(points);
    file.insert(file.end(), text.begin(), text.end());
    return {{"session", session}, {"breakpoints", breakpoints}, {"breakpoint-file", file}};
}

SeedList VariableViewerRequestsSeeds()
{
    // Request bytes 0 to 6: page content, reference search, set value,
    // page list, call stack, reference check, run control.
    Bytes browse = Requests({{3, 0, 0}, {4, 0, 0}, {0, 0, kNone}, {0, 0, 1}, {0, kNone - 1, kNone},
                             {0, kNone - 2, 0}, {5, 0, 0}, {1, 0, 0}, {6, 0, 0}});
    for (std::uint32_t page = 1; page < 12; ++page) {
        const Bytes content = Requests({{0, page, kNone}});
        browse.insert(browse.end(), content.begin(), content.end());
    }
    SeedList seeds{{"browse", browse}};
    // A value set: the program's mapping holds its length, then 0, the
    // page, the slot and the text.
    const std::pair<std::uint32_t, std::string> values[] = {{0, "42"}, {8, "1.25"}, {9, "true"}, {6, "xyz"}};
    for (const auto& [slot, value] : values) {
        Bytes payload;
        AppendWord(payload, 0);
        AppendWord(payload, 0); // the global page
        AppendWord(payload, slot);
        payload.insert(payload.end(), value.begin(), value.end());
        payload.push_back(0);
        Bytes request = Requests({{2, 0, 0}});
        AppendWord(request, static_cast<std::uint32_t>(payload.size()));
        request.insert(request.end(), payload.begin(), payload.end());
        seeds.emplace_back("set-slot-" + std::to_string(slot), request);
    }
    return seeds;
}

SeedList DownloaderTextSeeds()
{
    // "ダウンロード" in UTF-8.
    const std::string utf8 = "\xe3\x83\x80\xe3\x82\xa6\xe3\x83\xb3\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x89";
    std::string cp932 = utf8;
    httpdownloader::ConvertUtf8ToCp932(cp932);
    std::string letters = "http://example.com/update/patch01.zip";
    httpdownloader::EncodeLetters(letters);
    return {{"url", BytesOf("http://example.com/update/patch01.zip")},
            {"url-port-query", BytesOf("https://www.example.jp:8080/dl/file.dat?id=3&name=" + utf8)},
            {"utf8", BytesOf(utf8)},
            {"cp932", BytesOf(cp932)},
            {"letters", BytesOf(letters)}};
}

} // namespace fuzzseeds
