/*
 * Holds the parts of the save format that reading and writing share: the header's conversion to
 * and from bytes, the key test and the messages. The key stands first in the image and the header
 * right behind it, so ReadKey has to run before SHeader::Read, which starts wherever the reader
 * stands.
 */
#include "vm/tarnvm/GlobalSaveImage.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/MemoryFile.h"

namespace tarnvm::globalsave {

namespace {

// "セーブファイル【 %s 】の読み込みに失敗しました\nキーが違います"
constexpr const char kWrongKey[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x93\xC7\x82\xDD"
                                   "\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n\x83L\x81["
                                   "\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7";
// "セーブファイル【 %s 】の読み込みに失敗しました\nファイルが存在しないか解析に失敗しました"
constexpr const char kUnreadable[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x93\xC7\x82"
                                     "\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n\x83t"
                                     "\x83@\x83" "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x82\xA9"
                                     "\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

} // namespace

std::array<std::uint8_t, kHeaderBytes> SHeader::ToBytes() const
{
    std::array<std::uint8_t, kHeaderBytes> bytes{};
    for (int i = 0; i < kFieldCount; ++i) {
        // Unsigned, so that a negative field shifts cleanly; kMagic, 1000, becomes E8 03 00 00.
        const auto value = static_cast<std::uint32_t>(fields[static_cast<std::size_t>(i)]);
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<std::size_t>(i * 4 + b)] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return bytes;
}

bool SHeader::Read(CReadFile& reader, int bytes)
{
    // Tested before anything is consumed, so the reads below cannot run short and a refused header
    // keeps its old fields.
    if (bytes < 0 || bytes > kHeaderBytes || reader.GetRemaining() < bytes)
        return false;
    // A 56-byte header fills 14 fields, which leaves LogOffset and LogPresent at 0.
    fields = {};
    for (int i = 0; i < bytes / 4; ++i)
        reader.ReadInt32(fields[static_cast<std::size_t>(i)]);
    return true;
}

bool ReadKey(CReadFile& reader, const std::string& key, const std::string& fileName)
{
    std::string stored;
    if (!reader.ReadString(stored))
        return false;
    // The reader now stands just past the key; the message is shown only when the keys differ.
    return stored == key || Report(kWrongKey, fileName);
}

bool ReportUnreadable(const std::string& fileName)
{
    return Report(kUnreadable, fileName);
}

// The format must take exactly one int.
bool ReportVersion(const char* format, std::int32_t version)
{
    return usernotice::Error(FormatString(format, static_cast<int>(version)));
}

// The format must take exactly one string, the file name.
bool Report(const char* format, const std::string& fileName)
{
    return usernotice::Error(FormatString(format, fileName.c_str()));
}

} // namespace tarnvm::globalsave
