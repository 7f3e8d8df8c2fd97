#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/DecodeCGInterface.h"
#include "images/decodecg/DecodeScratch.h"

namespace decodecg {

// The image decoder: tells the kind of a file from its first bytes and
// hands it to that kind's decoder. It keeps the surface factory and the
// scratch the decoders work in (DecodeScratch.h), which lends itself to one
// picture at a time: any number of threads may decode at once.
class CDecodeCG : public common::SuicideRefCounter<IDecodeCG2> {
public:
    // Takes a reference of its own on the factory.
    explicit CDecodeCG(ISurfaceFactory* factory);

    ICGSurface* Decode(const void* data, int size) override;
    int GetFormat(const void* data, int size) override;
    bool GetImageSize(const void* data, int size, int* width, int* height) override;

protected:
    ~CDecodeCG() override;

    // The bytes the decoders keep between pictures.
    std::size_t GetScratchSize() { return m_scratch.GetKeptSize(); }

private:
    ISurfaceFactory* m_factory;
    CDecodeScratch m_scratch;
};

// The kind of an image file (cgformat), from its first bytes (its last
// ones for TGA).
int GetImageFormat(const void* data, int size);

} // namespace decodecg

// The program-wide decoder, made among the components once the surface
// factory exists; false when there is no factory.
bool CreateDecodeCG();
void DestroyDecodeCG();
// The decoder with a reference added for the caller, or null.
IDecodeCG2* GetDecodeCG();
