#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {

class CReadFile;

// The records a global save file is made of, shared by the saver and the
// loader, and the parts of reading one that both need.
namespace globalsave {

inline constexpr std::int32_t kMagic = 1000;
inline constexpr std::int32_t kVersion = 8;
inline constexpr std::int32_t kOldVersion = 7;
inline constexpr int kHeaderBytes = 64;
inline constexpr int kOldHeaderBytes = 56;
// The stored value of an empty text (a string table index otherwise).
inline constexpr std::int32_t kEmptyText = 0x7FFFFFFF;
// Values nest only as deep as the program's types; a chain of structs and
// arrays deeper than this is damage, and is refused before the stack runs
// out.
inline constexpr int kMaxNesting = 256;

// The header's int32 fields in file order.
enum EHeaderField : int {
    Magic,
    Version,
    HeaderSize,
    GlobalCount,
    InstanceOffset,
    InstanceCount,
    GlobalsOffset,
    GlobalsCount,
    StringOffset,
    StringCount,
    ArrayOffset,
    ArrayCount,
    ValueOffset,
    ValueCount,
    LogOffset,
    LogPresent,
    kFieldCount
};

struct SHeader {
    std::array<std::int32_t, kFieldCount> fields{};

    std::int32_t& operator[](EHeaderField field) { return fields[field]; }
    std::int32_t operator[](EHeaderField field) const { return fields[field]; }
    // The 64 bytes as the file holds them (little endian).
    std::array<std::uint8_t, kHeaderBytes> ToBytes() const;
    // Reads `bytes` (56 or 64) at the reader's position; the fields beyond
    // stay 0.
    bool Read(CReadFile& reader, int bytes);
};

// One struct value (the global list for record 0): its definition and, per
// member, the index of the member's stored value in the value list. The
// saver keeps the program's struct index as the definition until it writes
// the file; the loader keeps the file's definition index.
struct SInstance {
    std::int32_t definition = -1;
    std::vector<std::int32_t> values;
};

struct SGlobalRecord {
    std::int32_t type = 0;
    std::int32_t value = 0;
    std::string name;
};

// The values of one innermost array.
struct SLeaf {
    std::int32_t elementType = 0;
    std::vector<std::int32_t> values;
};

// One array value: one size per level, the innermost first and the
// outermost last, and its innermost arrays depth first.
struct SArrayRecord {
    std::int32_t rank = 0;
    std::vector<std::int32_t> sizes;
    std::vector<SLeaf> leaves;
};

struct STables {
    std::vector<SInstance> instances;
    std::vector<SGlobalRecord> globals;
    std::vector<std::string> strings;
    std::vector<SArrayRecord> arrays;
    std::vector<std::int32_t> values;

    void Clear() { *this = STables(); }
};

// Reads the key at the start of the image and compares it with the one
// given, byte for byte. A short read fails quietly; another key is reported
// for the file.
bool ReadKey(CReadFile& reader, const std::string& key, const std::string& fileName);

// The messages that name the file or the version.
bool ReportUnreadable(const std::string& fileName);
bool ReportVersion(const char* format, std::int32_t version);
bool Report(const char* format, const std::string& fileName);

namespace msg {
// "このセーブデータのバージョン【 %d 】は未対応です"
inline constexpr const char kVersionUnsupported[] =
    "\x82\xB1\x82\xCC\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x81y %d \x81z\x82\xCD"
    "\x96\xA2\x91\xCE\x89\x9E\x82\xC5\x82\xB7";
// "このセーブデータのバージョン【 %d 】はログ書き込み未対応です"
inline constexpr const char kLogVersionUnsupported[] =
    "\x82\xB1\x82\xCC\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x81y %d \x81z\x82\xCD"
    "\x83\x8D\x83O\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x96\xA2\x91\xCE\x89\x9E\x82\xC5\x82\xB7";
// "セーブファイル【 %s 】に書き込むログか空です"
inline constexpr const char kLogEmpty[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xC9\x8F\x91"
                                          "\x82\xAB\x8D\x9E\x82\xDE\x83\x8D\x83O\x82\xA9\x8B\xF3\x82\xC5\x82\xB7";
// "セーブファイル【 %s 】のコピーに失敗しました"
inline constexpr const char kCopyFailed[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x83R"
                                            "\x83s\x81[\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "セーブファイル【 %s 】の上書きに失敗しました"
inline constexpr const char kOverwriteFailed[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC"
                                                 "\x8F\xE3\x8F\x91\x82\xAB\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
                                                 "\x82\xBD";
// "セーブファイル【 %s 】の書き込みに失敗しました\n構造体の参照が循環しています"
inline constexpr const char kCycle[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x8F\x91\x82"
                                       "\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n\x8D"
                                       "\x5C\x91\xA2\x91\xCC\x82\xCC\x8EQ\x8F\xC6\x82\xAA\x8Fz\x8A\xC2\x82\xB5\x82\xC4"
                                       "\x82\xA2\x82\xDC\x82\xB7";
// "セーブファイル【 %s 】の書き込みに失敗しました\n配列の要素数が揃っていません"
inline constexpr const char kRaggedArray[] = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x8F\x91"
                                             "\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
                                             "\x82\xBD\n\x94z\x97\xF1\x82\xCC\x97v\x91" "f\x90\x94\x82\xAA\x91\xB5\x82"
                                             "\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// "WriteArray error"
inline constexpr const char kWriteArray[] = "WriteArray error";
// "CGlobalLoader::WriteArray()\nページエラー"
inline constexpr const char kWriteArrayPage[] = "CGlobalLoader::WriteArray()\n\x83y\x81[\x83W\x83G\x83\x89\x81[";
} // namespace msg

} // namespace globalsave

} // namespace tarnvm
