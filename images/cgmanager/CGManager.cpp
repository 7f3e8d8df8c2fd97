/*
 * Resolves CG names to surfaces and keeps one process-wide manager. Start builds the decoder,
 * cache and debug folders; until then GetCG returns null. A request that misses the cache walks
 * the sources in order, and what a source gives is decoded, cached and handed on with a reference.
 * Difference CGs come back into GetCG for their base picture, so the path is recursive. Size
 * queries work from a CG's head, or a loose JPEG's markers, without going through the cache.
 */
#include "images/cgmanager/CGManager.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/File.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"
#include "images/cgmanager/CGCache.h"
#include "images/cgmanager/DCFDecoder.h"
#include "images/cgmanager/ThreadSurface.h"
#include "images/decodecg/DecodeCG.h"

namespace cgmanager {

namespace {

constexpr int kHeadSize = 200;

// "CGOBKファイルの読み込みに失敗しました"
constexpr const char* kNoArchive = "CGOBK\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82"
                                   "\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

std::string DebugFolder(const char* which)
{
    return AddBackslash(host::GetStartFolder()) + "DebugData\\" + which + "\\CG";
}

bool IsStartOfFrame(std::uint8_t marker)
{
    // The JPEG range C0 to CF also holds three markers that start no frame: C4 (Huffman tables),
    // C8 (reserved) and CC (arithmetic conditioning).
    return (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadBE16(filesystem::CFile& file, std::uint32_t position, int& value)
{
    std::uint8_t bytes[2];
    if (!file.Seek(position) || !file.Read(bytes, 2))
        return false;
    // JPEG stores the high byte first: 02 58 gives 600.
    value = bytes[0] << 8 | bytes[1];
    return true;
}

} // namespace

CCGManager::CCGManager() = default;

CCGManager::~CCGManager()
{
    Reset();
}

void CCGManager::Reset()
{
    // The worker is cleared first: its jobs are built on this manager, whose cache and decoder go
    // next.
    m_worker.Clear();
    if (m_cache) {
        m_cache->Release();
        m_cache = nullptr;
    }
    if (m_decoder) {
        m_decoder->Release();
        m_decoder = nullptr;
    }
    m_archive = nullptr;
}

bool CCGManager::Start(IOBKFile* archive, bool debugMode)
{
    Reset();
    m_decoder = GetDecodeCG();
    if (!m_decoder)
        return false;
    m_debugMode = debugMode;
    m_archive = archive;
    // A null archive is reported but does not fail the start; GetCG then searches only the two
    // folders.
    if (!archive)
        usernotice::Error(kNoArchive);
    m_cache = new CCGCache(kCacheBudget);
    m_firstFolder.Register(debugMode, DebugFolder("01_First"));
    m_lastFolder.Register(debugMode, DebugFolder("02_Last"));
    return true;
}

IDecodeCG2* CCGManager::GetDecoder()
{
    if (m_decoder)
        m_decoder->AddRef();
    return m_decoder;
}

ICGSurface* CCGManager::DecodeAndInsert(const std::string& name, IMemory* memory)
{
    ICGSurface* surface = nullptr;
    // Loose difference CGs in the debug folders are composed like archived
    // ones.
    if (IsDCFData(memory->GetBuffer(), std::size_t(memory->GetSize())))
        surface = DecodeDCF(this, memory);
    else
        surface = m_decoder->Decode(memory->GetBuffer(), memory->GetSize());
    // The memory is given up whether or not decoding worked, so callers must not touch it
    // afterwards.
    memory->Release();
    if (!surface)
        return nullptr;
    // Another thread may have cached the name meanwhile; Insert then returns that surface, and the
    // release below gives up the one decoded here.
    ICGSurface* cached = m_cache->Insert(name, surface);
    surface->Release();
    return cached;
}

ICGSurface* CCGManager::GetCG(const char* name)
{
    if (!m_cache || !m_decoder || !name)
        return nullptr;
    const std::string key(name);
    if (ICGSurface* hit = m_cache->Lookup(key))
        return hit;
    // A source that has the name but cannot give a picture passes the
    // request on to the next.
    if (IMemory* file = m_firstFolder.LoadFile(key)) {
        if (ICGSurface* surface = DecodeAndInsert(key, file))
            return surface;
    }
    if (m_archive && m_archive->Exists(name)) {
        if (IMemory* entry = m_archive->Load(name, 0)) {
            if (ICGSurface* surface = DecodeAndInsert(key, entry))
                return surface;
        }
    }
    if (IMemory* file = m_lastFolder.LoadFile(key))
        return DecodeAndInsert(key, file);
    return nullptr;
}

CThreadSurface* CCGManager::LoadCGOnWorkerThread(const std::string& name)
{
    if (!m_cache || !m_decoder)
        return nullptr;
    // The thread starts with the first request, not in Start.
    if (!m_worker.IsRunning() && !m_worker.Start())
        return nullptr;
    auto* surface = new CThreadSurface(this, name);
    m_worker.Add(new thread::CLockedWorkerThread<CThreadSurface, bool>(surface, &CThreadSurface::Build));
    return surface;
}

ICGSurface* CCGManager::LoadCGFromFile(const char* path)
{
    if (!m_decoder || !path)
        return nullptr;
    IMemory* file = ReadWholeFileToMemory(path, kMaxCGFileBytes);
    if (!file)
        return nullptr;
    ICGSurface* surface = file->GetSize() > 0 ? m_decoder->Decode(file->GetBuffer(), file->GetSize()) : nullptr;
    file->Release();
    return surface;
}

bool CCGManager::CGExists(const char* name)
{
    if (!name)
        return false;
    const std::string key(name);
    // The cache is not asked, and a CG that exists may still fail to decode.
    return m_firstFolder.Exists(key) || (m_archive && m_archive->Exists(name)) || m_lastFolder.Exists(key);
}

bool CCGManager::GetCGSize(const char* name, int* width, int* height)
{
    if (!name || !width || !height)
        return false;
    const std::string key(name);
    // Unlike GetCG, the first source that gives a head decides: if its size cannot be told, later
    // sources are not tried.
    IMemory* head = m_firstFolder.ReadHead(key);
    if (!head && m_archive)
        head = m_archive->Load(name, kHeadSize);
    if (!head)
        head = m_lastFolder.ReadHead(key);
    if (!head)
        return false;
    const std::uint8_t* bytes = head->GetBuffer();
    const int size = head->GetSize();
    bool found = false;
    // A JPEG's frame header can lie beyond the head, so that format is measured from the loose
    // file instead.
    if (IsDCFData(bytes, std::size_t(size)))
        found = GetDCFSize(bytes, std::size_t(size), width, height);
    else if (m_decoder && m_decoder->GetFormat(bytes, size) == cgformat::kJPEG)
        found = GetDebugJPEGSize(key, width, height);
    else if (m_decoder)
        found = m_decoder->GetImageSize(bytes, size, width, height);
    head->Release();
    return found;
}

// Walks a loose JPEG's markers to its start of frame; an archived JPEG has
// no size here.
bool CCGManager::GetDebugJPEGSize(const std::string& name, int* width, int* height)
{
    std::string path = m_firstFolder.GetPath(name);
    if (path.empty())
        path = m_lastFolder.GetPath(name);
    filesystem::CFile file;
    if (path.empty() || !file.OpenRead(path))
        return false;
    const std::uint64_t size = file.GetSize();
    std::uint64_t p = 0;
    // p stays on a marker's FF byte; anything else there ends the walk with false.
    while (p < size) {
        std::uint8_t marker[2];
        if (p + 2 > size || !file.Seek(std::uint32_t(p)) || !file.Read(marker, 2) || marker[0] != 0xFF)
            return false;
        if (IsStartOfFrame(marker[1])) {
            int value = 0;
            // After the marker come a 2-byte length and a 1-byte precision, so height is at p + 5
            // and width at p + 7.
            if (p + 5 >= size || !ReadBE16(file, std::uint32_t(p + 5), value))
                return false;
            *height = value;
            if (!ReadBE16(file, std::uint32_t(p + 7), value))
                return false;
            *width = value;
            return true;
        }
        // Start and end of image carry no length field.
        if (marker[1] == 0xD8 || marker[1] == 0xD9) {
            p += 2;
            continue;
        }
        int length = 0;
        if (p + 4 > size || !ReadBE16(file, std::uint32_t(p + 2), length))
            return false;
        // The length counts its own two bytes but not the marker: at p = 2 with length 16, the
        // next marker is at 20.
        p += 2 + std::uint64_t(length);
    }
    return false;
}

bool CCGManager::IsBusy()
{
    return m_worker.IsBusy();
}

} // namespace cgmanager

namespace {
cgmanager::CCGManager* g_manager = nullptr;
}

bool CreateCGManager()
{
    // A second call replaces the manager; the new one still needs StartCGManager.
    DestroyCGManager();
    g_manager = new cgmanager::CCGManager;
    return true;
}

void DestroyCGManager()
{
    if (g_manager) {
        g_manager->Release();
        g_manager = nullptr;
    }
}

cgmanager::CCGManager* GetCGManager()
{
    return g_manager;
}

bool StartCGManager(IOBKFile* archive, bool debugMode)
{
    return g_manager && g_manager->Start(archive, debugMode);
}
