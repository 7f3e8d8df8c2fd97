#pragma once

#include "foundation/common/Guid.h"
#include "images/decodecg/DecodeCGInterface.h"

// A new encoder with one reference for CLSID_EncodeQNT or CLSID_EncodeJPEG
// (foundation/common/InterfaceIds.h), compared byte for byte; null for any
// other identifier.
IEncodeCG* CreateCGEncoder(const GUID& id);

// The whole QNT file of the surface as a new block with one reference, or
// null: the encoder the sprite engine's SaveSurfaceAsQNT is handed.
IMemory* EncodeSurfaceAsQNT(ISurface* surface);
