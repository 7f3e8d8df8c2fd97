#pragma once

#include "foundation/nutria/ZlibCodec.h"

namespace nutria {

// One component's codec: empty until Create, then one reference to a codec
// that it gives back when it is replaced or destroyed. Each component that
// reads or writes compressed data names its own holder as an alias of these.
// Not synchronised: a holder belongs to one component on one thread.
template <class TInterface, class TCodec>
class CZlibCodecHolder {
public:
    CZlibCodecHolder() = default;
    CZlibCodecHolder(const CZlibCodecHolder&) = delete;
    CZlibCodecHolder& operator=(const CZlibCodecHolder&) = delete;
    virtual ~CZlibCodecHolder() { Reset(); }

    // Drops the held codec first, then holds a new one made directly.
    bool Create()
    {
        Reset();
        m_codec = new TCodec;
        return true;
    }

    // Releases the held codec and takes over the reference of `codec`
    // (null leaves the holder empty): for codecs chosen by identifier.
    void Reset(TInterface* codec = nullptr)
    {
        if (m_codec)
            m_codec->Release();
        m_codec = codec;
    }

    TInterface* Get() const { return m_codec; }
    TInterface* operator->() const { return m_codec; }
    explicit operator bool() const { return m_codec != nullptr; }

private:
    TInterface* m_codec = nullptr;
};

using CZlibDecompressorHolder = CZlibCodecHolder<IDecompressor, CZlibDecompressor>;
using CZlibCompressorHolder = CZlibCodecHolder<ICompressor, CZlibCompressor>;

} // namespace nutria
