// Reads arbitrary bytes as the ZLB container of an archive entry, through
// the resource manager's file reads. What a container that reads gives must
// be exactly the size it claims, and the same through every read.
#include "fuzz/Engine3DFuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const engine3dfuzz::Bytes entry(data, data + size);
    auto manager = engine3dfuzz::MakeManager({{"chara\\hero\\hero.pol.zlb", entry}}, false);
    if (!manager)
        std::abort();
    common::CInterfacePtr<IMemory> memory;
    const bool read = manager->LoadZLBEntry("chara\\hero\\hero.pol", memory);
    if (read) {
        std::int32_t claimed = 0;
        std::int32_t packed = 0;
        std::memcpy(&claimed, data + 8, 4);
        std::memcpy(&packed, data + 12, 4);
        if (!memory.Get() || (packed > 0 && memory.Get()->GetSize() != claimed))
            std::abort();
        engine3dfuzz::Touch(memory.Get()->GetBuffer(), memory.Get()->GetSize());
    } else if (memory.IsSet()) {
        std::abort();
    }
    sealengine::CResourceFileData file;
    if (manager->LoadFile("chara\\hero\\hero.pol", file) != read ||
        (read && file.GetSize() != memory.Get()->GetSize()))
        std::abort();
    common::CInterfacePtr<IMemory> again;
    if (manager->LoadFileToMemory("Chara\\Hero\\HERO.pol", again) != read)
        std::abort();
    engine3dfuzz::ForgetBoxes();
    return 0;
}
