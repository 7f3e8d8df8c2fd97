/*
 * Stores, fetches, checks, deletes and copies resume images, choosing by name between the
 * in-memory map and the save folder. Files go through the compression service, or through the save
 * data object it supplies when the bytes are wanted raw. Both public ways of writing end in
 * StoreBytes.
 */
#include "vm/tarnvm/ResumeManager.h"

#include "foundation/host/SaveData.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/MemoryFileCompress.h"

#include <climits>

namespace tarnvm {

bool CResumeManager::Store(const std::string& name, const CWriteFile& writer, bool compress)
{
    return StoreBytes(name, writer.Data(), writer.GetSize(), compress);
}

bool CResumeManager::StoreBytes(const std::string& name, const std::uint8_t* data, int length, bool compress)
{
    // A null pointer is accepted only with length 0, which stores an empty image.
    if (length < 0 || (length > 0 && !data))
        return false;
    if (IsMemoryName(name)) {
        m_images[name].assign(data, data + length);
        return true;
    }
    if (compress)
        return m_compress.SaveFile(name.c_str(), data, length);
    ISaveData* saveData = m_compress.GetSaveData();
    return saveData && saveData->WriteSaveFile(name.c_str(), std::vector<std::uint8_t>(data, data + length));
}

bool CResumeManager::Fetch(const std::string& name, CReadFile& reader, bool expand)
{
    if (IsMemoryName(name)) {
        const auto found = m_images.find(name);
        if (found == m_images.end())
            return false;
        return reader.SetData(found->second.data(), static_cast<int>(found->second.size()));
    }
    if (expand) {
        // The file is expanded straight into the reader's own buffer, so the position has to be
        // set back to 0 afterwards.
        if (!m_compress.LoadFile(name.c_str(), reader.Buffer()) || reader.GetSize() == 0)
            return false;
        return reader.Seek(0);
    }
    ISaveData* saveData = m_compress.GetSaveData();
    std::vector<std::uint8_t> bytes;
    if (!saveData ||
        saveData->ReadSaveFile(name.c_str(), CMemoryFileCompress::kMaxExpandedSize, bytes) != EBoundedRead::Read)
        return false;
    return reader.SetData(bytes.data(), static_cast<int>(bytes.size()));
}

bool CResumeManager::Lend(const std::string& name, CReadFile& reader)
{
    if (!IsMemoryName(name))
        return Fetch(name, reader, true);
    const auto found = m_images.find(name);
    // The reader takes its size as an int, so a larger image is refused before the cast.
    if (found == m_images.end() || found->second.size() > INT_MAX)
        return false;
    // Map nodes stay in place, so storing other names does not move the lent bytes.
    reader.Borrow(found->second.data(), static_cast<int>(found->second.size()));
    return true;
}

bool CResumeManager::Exists(const std::string& name) const
{
    if (IsMemoryName(name))
        return m_images.contains(name);
    ISaveData* saveData = m_compress.GetSaveData();
    return saveData && saveData->SaveFileExists(name.c_str());
}

bool CResumeManager::Delete(const std::string& name)
{
    if (IsMemoryName(name)) {
        // Erasing an absent name does nothing and still counts as success.
        m_images.erase(name);
        return true;
    }
    ISaveData* saveData = m_compress.GetSaveData();
    return saveData && saveData->DeleteSaveFile(name.c_str());
}

bool CResumeManager::Copy(const std::string& destination, const std::string& source)
{
    const bool toMemory = IsMemoryName(destination);
    const bool fromMemory = IsMemoryName(source);
    CReadFile reader;
    // Only file to memory expands here, and only memory to file compresses below; a file to file
    // copy thus keeps its envelope untouched.
    if (!Fetch(source, reader, toMemory && !fromMemory))
        return false;
    return StoreBytes(destination, reader.Buffer().Data(), reader.GetSize(), !toMemory && fromMemory);
}

} // namespace tarnvm
