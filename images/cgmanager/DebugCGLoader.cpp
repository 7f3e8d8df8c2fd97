/*
 * Maps CG names to loose files on disk and reads those files, whole or just their start. Register
 * fills the index by walking the folder tree through Scan and AddFile, and the lookups and loads
 * then go through Find. The index has no lock, so Register must finish before other threads look
 * names up.
 */
#include "images/cgmanager/DebugCGLoader.h"

#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/File.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>

namespace cgmanager {

namespace {

constexpr std::uint32_t kHeadSize = 200;

// "デバッグＣＧフォルダ内で重複が発生しています【%s】\n"
constexpr const char* kDuplicate = "\x83\x66\x83\x6f\x83\x62\x83\x4f\x82\x62\x82\x66\x83\x74\x83\x48\x83\x8b\x83\x5f"
                                   "\x93\xe0\x82\xc5\x8f\x64\x95\xa1\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xc4\x82\xa2"
                                   "\x82\xdc\x82\xb7\x81\x79%s\x81\x7a\n";

} // namespace

bool CDebugCGLoader::Register(bool enabled, const std::string& folder)
{
    // Cleared even when the loader is being disabled, so no path of an earlier folder stays.
    m_index.clear();
    m_enabled = enabled;
    if (enabled)
        Scan(RemoveBackslash(folder));
    return true;
}

// The files of a folder come before those of its sub-folders; siblings go
// in byte order of their paths, so the first file of a name wins.
void CDebugCGLoader::Scan(const std::string& folder)
{
    const std::string prefix = AddBackslash(folder);
    for (const std::string& file : ListFiles(folder))
        AddFile(prefix + file);
    for (const std::string& sub : ListFolders(folder)) {
        // An entry of "." or ".." would send the recursion back into this folder or its parent
        // without end.
        if (sub != "." && sub != "..")
            Scan(prefix + sub);
    }
}

void CDebugCGLoader::AddFile(const std::string& path)
{
    const std::string key = RemoveExtension(GetFileName(path));
    // emplace leaves an existing entry alone, so a later duplicate is logged and otherwise
    // ignored.
    if (!m_index.emplace(key, path).second)
        WriteDebugLog(FormatString(kDuplicate, key.c_str()));
}

const std::string* CDebugCGLoader::Find(const std::string& name) const
{
    if (!m_enabled)
        return nullptr;
    // Stripped like the keys, so "cg01.qnt" finds an indexed "sub/cg01.png". The pointer returned
    // leads into the map and holds until the next Register.
    const auto it = m_index.find(RemoveExtension(name));
    return it == m_index.end() ? nullptr : &it->second;
}

bool CDebugCGLoader::Exists(const std::string& name) const
{
    return Find(name) != nullptr;
}

std::string CDebugCGLoader::GetPath(const std::string& name) const
{
    const std::string* path = Find(name);
    return path ? *path : std::string();
}

IMemory* CDebugCGLoader::LoadFile(const std::string& name) const
{
    const std::string* path = Find(name);
    if (!path)
        return nullptr;
    IMemory* memory = ReadWholeFileToMemory(*path, kMaxCGFileBytes);
    if (memory && memory->GetSize() <= 0) {
        memory->Release();
        return nullptr;
    }
    return memory;
}

IMemory* CDebugCGLoader::ReadHead(const std::string& name) const
{
    const std::string* path = Find(name);
    if (!path)
        return nullptr;
    filesystem::CFile file;
    if (!file.OpenRead(*path))
        return nullptr;
    // A file of 50 bytes gives a head of 50, one of 5000 a head of 200.
    const std::uint32_t n = std::min(file.GetSize(), kHeadSize);
    if (n == 0)
        return nullptr;
    auto* head = new common::CIMemory;
    if (!head->Alloc(static_cast<int>(n)) || !file.Read(head->GetBuffer(), n)) {
        head->Release();
        return nullptr;
    }
    return head;
}

} // namespace cgmanager
