#pragma once

#include "foundation/common/RefCounter.h"
#include "images/decodecg/DecodeCGInterface.h"

namespace encodecg {

// Writes the colour of a surface as a baseline JFIF file of quality 80. A
// library error gives null, never the end of the program.
class CEncodeJPEG : public common::SuicideRefCounter<IEncodeCG> {
public:
    IMemory* Encode(ISurface* surface, int option) override;

protected:
    ~CEncodeJPEG() override = default;
};

} // namespace encodecg
