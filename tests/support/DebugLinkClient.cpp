#include "tests/support/DebugLinkClient.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/win32only/FileMapping.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace testsupport {

std::optional<std::vector<std::uint8_t>> ReadAnswerMapping(const std::string& name)
{
    win32only::CFileMapping mapping;
    if (!mapping.Open(name) || mapping.GetSize() < 4)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(mapping.GetAddress());
    const std::uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
    if (length > mapping.GetSize() - 4)
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes + 4, bytes + 4 + length);
}

std::string AnswerMappingOf(std::uint32_t message)
{
    switch (message) {
    case 0x501:
    case 0x502: return "QuillVMParts";
    case 0x602: return "QuillVMLogViewer";
    case 0x702: return "QuillVMSound";
    default: return "";
    }
}

CDebugLinkClient::CDebugLinkClient(std::uint32_t number)
    : m_number(number ? number : static_cast<std::uint32_t>(::getpid()))
{
    m_link.Open(m_number, [this](const platform::CMessageLink::SRecord& record) {
        m_received.push_back(record.message);
        const std::string mapping = AnswerMappingOf(record.message);
        if (!mapping.empty() && m_readAnswers)
            m_answer = ReadAnswerMapping(mapping);
        return 0;
    });
}

bool CDebugLinkClient::Connect(std::uint32_t target, std::uint32_t connectMessage)
{
    return Send(target, connectMessage, 0, m_number);
}

bool CDebugLinkClient::Send(std::uint32_t target, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    std::int32_t result = 0;
    return m_link.Send(target, {message, wParam, lParam}, result);
}

std::optional<std::vector<std::uint8_t>> CDebugLinkClient::Request(std::uint32_t target, std::uint32_t message,
                                                                   std::uint32_t wParam, std::uint32_t lParam)
{
    m_answer.reset();
    if (!Send(target, message, wParam, lParam))
        return std::nullopt;
    return std::exchange(m_answer, std::nullopt);
}

bool CDebugLinkClient::WaitForRecord(std::uint32_t message, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (const std::uint32_t received : m_received) {
            if (received == message)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{m_link.GetFd(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 100))) > 0)
            m_link.Serve();
    }
}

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
    if (reader.Remaining() != 0)
        return std::nullopt;
    return channels;
}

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
            if (picture.present) {
                if (!reader.ReadInt32(width) || !reader.ReadInt32(height) || width < 0 || height < 0)
                    return std::nullopt;
                picture.width = static_cast<std::uint32_t>(width);
                picture.height = static_cast<std::uint32_t>(height);
                const std::size_t size = std::size_t(picture.width) * picture.height * 4;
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

} // namespace testsupport
