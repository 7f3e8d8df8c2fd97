#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace vsfile {

// A "VSF" file of the save folder: "VSF" and a NUL, int32 version 0, then
// values each behind a one-byte tag (0 a byte, 1 an int32, 2 a float32, 3 a
// NUL-terminated string) that the script reads back in the order it wrote
// them. One file is open at a time, for writing or for reading; a file
// being written is written out when it is closed, replaced or destroyed.
class CVSFile {
public:
    CVSFile();
    virtual ~CVSFile();
    CVSFile(const CVSFile&) = delete;
    CVSFile& operator=(const CVSFile&) = delete;

    bool OpenWrite(std::string_view name);
    // An empty file opens nothing and still answers true; every read then
    // fails.
    bool OpenRead(std::string_view name);
    // Writes out a file being written; on failure everything stays, so it
    // can be closed again.
    bool Close();

    // Each false unless writing.
    bool WriteByte(std::int32_t value); // the low eight bits
    bool WriteInt(std::int32_t value);
    bool WriteFloat(float value);
    bool WriteString(std::string_view value);

    // Each false unless reading, when the next tag is another one (the tag
    // is consumed all the same) or when the bytes run out.
    bool ReadByte(std::int32_t& out); // 0 to 255
    bool ReadInt(std::int32_t& out);
    bool ReadFloat(float& out);
    bool ReadString(std::string& out);

    bool IsWriting() const { return m_writing; }
    bool IsReading() const { return m_reading; }

private:
    bool StartValue(std::uint8_t tag);
    bool ReadTag(std::uint8_t tag);

    std::unique_ptr<fileimage::CFileImageMaker> m_image;
    std::vector<std::uint8_t> m_readBuffer;
    std::unique_ptr<fileimage::CFileImageAnalyser> m_cursor;
    bool m_writing = false;
    bool m_reading = false;
    std::string m_fileName;
};

// The program-wide object; null outside its lifetime.
CVSFile* GetVSFile();

} // namespace vsfile

// Component creation (a fresh object, the old one writing out what it was
// writing) and destruction (the same, then none).
bool CreateVSFile();
void DestroyVSFile();
