#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/filesystem/File.h"
#include "sound/SoundData.h"

#include <cstdint>
#include <vector>

namespace zure {

// Plain PCM from a RIFF/WAVE file or image: the "fmt " chunk gives the
// format, the "data" chunk the bytes, read as they stand.
class CSoundDataWav : public common::SuicideRefCounter<ISoundData> {
public:
    CSoundDataWav();
    bool Open(const char* path, int offset, int size) override;
    bool OpenMemory(const void* image, int size) override;
    bool Close() override;
    bool Read(void* destination, int bytes, int* read) override;
    bool Seek(int position) override;
    bool IsOpen() override;
    bool GetWaveFormat(IWaveFormat* format) override;
    int GetPosition() override;
    int GetSize() override { return static_cast<int>(m_dataSize); }

private:
    // The fields of a 16-byte "fmt " chunk body.
    void ReadFormat(const std::uint8_t* body);
    // A "data" chunk that claims more bytes than follow it holds what follows.
    void SetData(std::uint32_t start, std::uint32_t claimed, std::uint32_t available);

    filesystem::CFile m_file;
    std::int32_t m_totalSize = 0;
    std::int32_t m_baseOffset = -1;
    std::uint32_t m_dataSize = 0;
    std::int32_t m_dataStart = -1;
    CWaveFormat m_format;
    std::uint32_t m_cursor = 0;
    std::vector<std::uint8_t> m_image;
};

} // namespace zure
