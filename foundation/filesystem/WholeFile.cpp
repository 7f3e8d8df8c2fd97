#include "foundation/filesystem/WholeFile.h"

#include "foundation/common/Memory.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/File.h"
#include "foundation/filesystem/ReplacingFile.h"
#include "platform/HostPath.h"

#include <unistd.h>

#include <cerrno>

#include <climits>

namespace {

bool ReadOpenFile(filesystem::CFile& file, std::vector<std::uint8_t>& out)
{
    out.resize(file.GetSize());
    const bool read = file.Read(out.data(), file.GetSize());
    return file.Close() && read;
}

} // namespace

bool ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& out)
{
    filesystem::CFile file;
    return file.OpenRead(name) && ReadOpenFile(file, out);
}

EBoundedRead ReadWholeFileUpTo(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out,
                               std::uint64_t& size)
{
    out.clear();
    filesystem::CFile file;
    if (!file.OpenRead(name)) {
        // Files beyond the 32-bit size are not opened at all.
        return filesystem::GetRegularFileSize(name, size) && size > maxBytes ? EBoundedRead::TooLarge
                                                                             : EBoundedRead::Failed;
    }
    size = file.GetSize();
    if (size > maxBytes)
        return EBoundedRead::TooLarge;
    return ReadOpenFile(file, out) ? EBoundedRead::Read : EBoundedRead::Failed;
}

IMemory* ReadWholeFileToMemory(std::string_view name)
{
    filesystem::CFile file;
    if (!file.OpenRead(name) || file.GetSize() > static_cast<std::uint32_t>(INT_MAX))
        return nullptr;
    auto* memory = new common::CIMemory;
    const int size = static_cast<int>(file.GetSize());
    if (!memory->Alloc(size) || !file.Read(memory->GetBuffer(), file.GetSize()) || !file.Close()) {
        memory->Release();
        return nullptr;
    }
    return memory;
}

bool CopyFileReplacing(std::string_view destination, std::string_view source)
{
    if (filesystem::GetEntryKind(source) != filesystem::EEntryKind::File)
        return false;
    filesystem::CFile in;
    filesystem::CReplacingFile out;
    if (!in.OpenRead(source) || !out.Open(destination))
        return false;
    char chunk[1 << 16];
    for (std::uint32_t left = in.GetSize(); left > 0;) {
        const std::uint32_t n = left < sizeof(chunk) ? left : static_cast<std::uint32_t>(sizeof(chunk));
        if (!in.Read(chunk, n) || !out.Write(chunk, n))
            return false;
        left -= n;
    }
    return in.Close() && out.Commit();
}

bool WriteWholeFile(std::string_view name, const void* buffer, int size)
{
    filesystem::CReplacingFile file;
    if (!file.Open(name))
        return false;
    if (size > 0 && !file.Write(buffer, static_cast<std::size_t>(size)))
        return false;
    return file.Commit();
}

bool DeleteFileByName(std::string_view name)
{
    const std::string path = platform::ToHostPath(name);
    // unlink refuses folders by itself.
    return !path.empty() && (::unlink(path.c_str()) == 0 || errno == ENOENT);
}

std::uint32_t GetFileSizeByName(std::string_view name)
{
    filesystem::CFile file;
    return file.OpenRead(name) ? file.GetSize() : 0;
}
