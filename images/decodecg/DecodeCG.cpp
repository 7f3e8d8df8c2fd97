/*
 * Tells image kinds apart by their signatures and passes the bytes to the decoder for that kind.
 * GetImageFormat makes the choice for both Decode and GetImageSize, so the two agree on a file.
 * The free functions at the end keep one decoder for the program behind a mutex: CreateDecodeCG
 * installs it, GetDecodeCG hands out counted references and DestroyDecodeCG takes it down. A
 * caller that still holds a reference keeps its decoder alive past a replacement or removal.
 */
#include "images/decodecg/DecodeCG.h"

#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeAJP.h"
#include "images/decodecg/DecodeBMP.h"
#include "images/decodecg/DecodeJPEG.h"
#include "images/decodecg/DecodePNG.h"
#include "images/decodecg/DecodeQNT.h"
#include "images/decodecg/DecodeTGA.h"
#include "images/encodecg/EncodeCG.h"

#include <string_view>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace decodecg {

namespace {

bool StartsWith(const std::uint8_t* bytes, int size, const char* text, int length)
{
    // The size is tested first, so the comparison stays inside the buffer.
    return size >= length && std::memcmp(bytes, text, std::size_t(length)) == 0;
}

} // namespace

int GetImageFormat(const void* data, int size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Anything under 3 bytes is unknown, even a file that holds just "BM".
    if (!bytes || size < 3)
        return cgformat::kUnknown;
    if (StartsWith(bytes, size, "PM", 2))
        return cgformat::kPM;
    if (StartsWith(bytes, size, "BM", 2))
        return cgformat::kBMP;
    if (StartsWith(bytes, size, "QNT", 3))
        return cgformat::kQNT;
    if (StartsWith(bytes, size, "AJP", 3))
        return cgformat::kAJP;
    // Only a JPEG that opens with the JFIF marker is recognised.
    if (size > 10 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF && bytes[3] == 0xE0 &&
        std::memcmp(bytes + 6, "JFIF", 5) == 0)
        return cgformat::kJPEG;
    if (size > 8 && std::memcmp(bytes, "\x89PNG\r\n\x1A\n", 8) == 0)
        return cgformat::kPNG;
    // A TGA is known by its footer: a text 18 bytes before the end.
    if (size >= 18 && bytes[size - 1] == 0) {
        const char* text = reinterpret_cast<const char*>(bytes + size - 18);
        // The last byte is zero, so the length is 17 at most. The XFILE text fills all 17
        // characters, while the 16 of the TARGA text need a zero one byte earlier.
        const std::size_t length = strnlen(text, 18);
        const std::string_view footer(text, length);
        if (footer == "TRUEVISION-TARGA" || footer == "TRUEVISION-XFILE.")
            return cgformat::kTGA;
    }
    return cgformat::kUnknown;
}

CDecodeCG::CDecodeCG(ISurfaceFactory* factory) : m_factory(factory)
{
    if (m_factory)
        m_factory->AddRef();
}

CDecodeCG::~CDecodeCG()
{
    if (m_factory)
        m_factory->Release();
}

int CDecodeCG::GetFormat(const void* data, int size)
{
    return GetImageFormat(data, size);
}

ICGSurface* CDecodeCG::Decode(const void* data, int size)
{
    if (!data || size <= 0)
        return nullptr;
    // The reference made here becomes the caller's on success and is released on failure.
    auto* image = new CCGSurface;
    bool decoded = false;
    switch (GetImageFormat(data, size)) {
    case cgformat::kBMP:
        decoded = CDecodeBMP().Decode(image, data, size, m_factory);
        break;
    case cgformat::kQNT:
        decoded = CDecodeQNT(&m_scratch).Decode(image, data, size, m_factory);
        break;
    case cgformat::kJPEG:
        decoded = DecodeJPEGImage(image, data, size, m_factory);
        break;
    case cgformat::kAJP:
        decoded = DecodeAJP(image, data, size, m_factory, &m_scratch);
        break;
    case cgformat::kPNG:
        decoded = CDecodePNG(&m_scratch).Decode(image, data, size, m_factory);
        break;
    case cgformat::kTGA:
        decoded = CDecodeTGA().Decode(image, data, size, m_factory);
        break;
    // PM files and unknown ones end here, leaving decoded false and the result null.
    default:
        break;
    }
    if (!decoded) {
        image->Release();
        return nullptr;
    }
    return image;
}

bool CDecodeCG::GetImageSize(const void* data, int size, int* width, int* height)
{
    if (!width || !height)
        return false;
    *width = 0;
    *height = 0;
    if (!data || size <= 0)
        return false;
    // Kept apart from the outputs: CDecodeBMP::ReadHeader stores a size before it can reject the
    // bit depth, and a failed read must still answer 0 by 0.
    int w = 0;
    int h = 0;
    bool found = false;
    switch (GetImageFormat(data, size)) {
    case cgformat::kBMP: {
        CDecodeBMP bmp;
        found = bmp.ReadHeader(data, size);
        w = bmp.GetWidth();
        h = bmp.GetHeight();
        break;
    }
    case cgformat::kQNT: {
        CDecodeQNT qnt;
        found = qnt.ReadHeader(data, size);
        w = qnt.GetWidth();
        h = qnt.GetHeight();
        break;
    }
    case cgformat::kAJP:
        found = GetAJPImageSize(data, size, &w, &h);
        break;
    case cgformat::kPNG:
        found = CDecodePNG::GetImageSize(data, size, &w, &h);
        break;
    case cgformat::kTGA:
        found = CDecodeTGA::GetImageSize(data, size, &w, &h);
        break;
    default:
        break;
    }
    if (!found)
        return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace decodecg

namespace {
std::mutex g_decoderLock;
decodecg::CDecodeCG* g_decoder = nullptr;
} // namespace

bool CreateDecodeCG()
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!factory)
        return false;
    auto* decoder = new decodecg::CDecodeCG(factory);
    // The decoder has taken its own reference by now, so the one from GetSurfaceFactory is given
    // back.
    factory->Release();
    decodecg::CDecodeCG* previous = nullptr;
    {
        // Only the pointer swap is locked. The old decoder is released outside, so a destructor
        // run by that release does not hold up GetDecodeCG.
        const std::lock_guard lock(g_decoderLock);
        previous = g_decoder;
        g_decoder = decoder;
    }
    if (previous)
        previous->Release();
    // The sprite engine writes QNT files through the image codecs.
    SetQNTSurfaceEncoder(EncodeSurfaceAsQNT);
    return true;
}

void DestroyDecodeCG()
{
    // The encoder hook is removed before the decoder, in the reverse of the order in which
    // CreateDecodeCG set them.
    SetQNTSurfaceEncoder(nullptr);
    decodecg::CDecodeCG* previous = nullptr;
    {
        const std::lock_guard lock(g_decoderLock);
        previous = g_decoder;
        g_decoder = nullptr;
    }
    if (previous)
        previous->Release();
}

IDecodeCG2* GetDecodeCG()
{
    const std::lock_guard lock(g_decoderLock);
    // The reference is added under the lock; otherwise DestroyDecodeCG could release the decoder
    // between the read of the pointer and AddRef.
    if (g_decoder)
        g_decoder->AddRef();
    return g_decoder;
}
