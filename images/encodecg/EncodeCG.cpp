/*
 * Maps an identifier to a new encoder, and wraps the QNT one in a single call that creates it,
 * encodes and releases it.
 */
#include "images/encodecg/EncodeCG.h"

#include "foundation/common/InterfaceIds.h"
#include "images/encodecg/EncodeJPEG.h"
#include "images/encodecg/EncodeQNT.h"

IEncodeCG* CreateCGEncoder(const GUID& id)
{
    if (IsSameGUID(id, CLSID_EncodeQNT))
        return new encodecg::CEncodeQNT;
    if (IsSameGUID(id, CLSID_EncodeJPEG))
        return new encodecg::CEncodeJPEG;
    return nullptr;
}

IMemory* EncodeSurfaceAsQNT(ISurface* surface)
{
    IEncodeCG* encoder = CreateCGEncoder(CLSID_EncodeQNT);
    if (!encoder)
        return nullptr;
    IMemory* file = encoder->Encode(surface, 0);
    // The encoder's reference is dropped whether or not encoding gave a file.
    encoder->Release();
    return file;
}
