#pragma once

#include "foundation/common/Interface.h"
#include "sound/WaveFormat.h"

// A source of PCM bytes of a known format. Positions and sizes are bytes of
// the PCM data. Used by one thread at a time.
class ISoundData : public IInterface {
public:
    // size -1: the rest of the file.
    virtual bool Open(const char* path, int offset, int size) = 0;
    // The data keeps its own copy of the image.
    virtual bool OpenMemory(const void* image, int size) = 0;
    virtual bool Close() = 0;
    // false with 0 read at the end.
    virtual bool Read(void* destination, int bytes, int* read) = 0;
    virtual bool Seek(int position) = 0;
    virtual bool IsOpen() = 0;
    virtual bool GetWaveFormat(IWaveFormat* format) = 0;
    // The read position; -1 when there is none.
    virtual int GetPosition() = 0;
    virtual int GetSize() = 0;

protected:
    ~ISoundData() = default;
};
