#pragma once

#include "foundation/common/RefCounter.h"
#include "images/decodecg/DecodeCGInterface.h"

namespace encodecg {

// Writes a surface as a QNT file of version 2: the colour and the alpha
// residuals each deflated at level 9.
class CEncodeQNT : public common::SuicideRefCounter<IEncodeCG> {
public:
    IMemory* Encode(ISurface* surface, int option) override;

protected:
    ~CEncodeQNT() override = default;
};

} // namespace encodecg
