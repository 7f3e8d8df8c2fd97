/*
 * Reads, writes, copies, deletes and measures files by name. Reads check the size against the
 * caller's bound before allocating, then require that the bytes, the end of the file and the close
 * all agree. Writes and copies go through a replacing file that takes effect only at Commit;
 * returning earlier destroys it, which removes the temporary and leaves the destination alone.
 */
#include "foundation/filesystem/WholeFile.h"

#include "foundation/common/Memory.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/debuglog/FloodTeller.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/File.h"
#include "foundation/filesystem/ReplacingFile.h"
#include "platform/HostPath.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace {

void TellTooLarge(std::string_view name, std::uint64_t size, std::uint32_t maxBytes,
                  debuglog::CFloodTeller* refusals)
{
    const auto line = [&] {
        return "filesystem: the file " + std::string(name) + " of " + std::to_string(size) +
               " bytes is refused; its reader takes at most " + std::to_string(maxBytes) + " bytes";
    };
    if (refusals)
        refusals->Refuse(line);
    else
        WriteDebugLogLine(line());
}

// Opens the file and judges it by its size before anything is made for it.
EBoundedRead OpenWithin(filesystem::CFile& file, std::string_view name, std::uint32_t maxBytes,
                        debuglog::CFloodTeller* refusals)
{
    // The size is asked by name when the open fails, so that a huge file is still told as too
    // large. With a bound of 4096, a 5 GiB file gives TooLarge, while a 100-byte file that cannot
    // be opened gives Failed.
    std::uint64_t size = 0;
    if (file.OpenRead(name))
        size = file.GetSize();
    // Files beyond the 32-bit size are not opened at all.
    else if (!filesystem::GetRegularFileSize(name, size))
        return EBoundedRead::Failed;
    if (size <= maxBytes)
        return file.IsOpen() ? EBoundedRead::Read : EBoundedRead::Failed;
    TellTooLarge(name, size, maxBytes, refusals);
    return EBoundedRead::TooLarge;
}

EBoundedRead ReadBounded(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out,
                         debuglog::CFloodTeller* refusals)
{
    out.clear();
    filesystem::CFile file;
    const EBoundedRead opened = OpenWithin(file, name, maxBytes, refusals);
    if (opened != EBoundedRead::Read)
        return opened;
    // Read by what the file yields: one made smaller meanwhile reads short,
    // one made larger has more past its size; either fails.
    out.resize(file.GetSize());
    const bool read = file.Read(out.data(), file.GetSize()) && file.EndsAtSize();
    // Close stands first so that it runs even after a failed read.
    if (file.Close() && read)
        return EBoundedRead::Read;
    out.clear();
    return EBoundedRead::Failed;
}

} // namespace

EBoundedRead ReadWholeFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out)
{
    return ReadBounded(name, maxBytes, out, nullptr);
}

EBoundedRead ReadWholeFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out,
                           debuglog::CFloodTeller& refusals)
{
    return ReadBounded(name, maxBytes, out, &refusals);
}

IMemory* ReadWholeFileToMemory(std::string_view name, std::uint32_t maxBytes)
{
    filesystem::CFile file;
    // The bound is also held to INT_MAX because the block's size is passed as an int, and the cast
    // below must not turn negative.
    if (OpenWithin(file, name, std::min<std::uint32_t>(maxBytes, INT_MAX), nullptr) != EBoundedRead::Read)
        return nullptr;
    auto* memory = new common::CIMemory;
    const int size = static_cast<int>(file.GetSize());
    if (!memory->Alloc(size) || !file.Read(memory->GetBuffer(), file.GetSize()) || !file.EndsAtSize() ||
        !file.Close()) {
        // The new block has no other owner yet, so each failed step must release it here.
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
    // The size is taken once and counted down: 150000 bytes go as 65536, 65536 and 18928.
    for (std::uint32_t left = in.GetSize(); left > 0;) {
        const std::uint32_t n = left < sizeof(chunk) ? left : static_cast<std::uint32_t>(sizeof(chunk));
        if (!in.Read(chunk, n) || !out.Write(chunk, n))
            return false;
        left -= n;
    }
    // The source is closed before the commit, so a failing close still keeps the old destination.
    return in.Close() && out.Commit();
}

bool WriteWholeFile(std::string_view name, const void* buffer, int size)
{
    filesystem::CReplacingFile file;
    if (!file.Open(name))
        return false;
    // A negative size must not reach the cast, where it would become a huge count. Nothing is
    // written then, but the commit still puts an empty file in place.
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
    // An empty file gives 0 as well, so 0 alone does not prove a failure.
    return file.OpenRead(name) ? file.GetSize() : 0;
}
