// Loads arbitrary bytes as a page image, or as a compressed envelope around
// one, then works over whatever was loaded: saving it again must give an
// image that loads back to the same bytes, and releasing every page must
// neither crash nor free a page twice.
#include "foundation/memory/FastMemory.h"
#include "fuzz/FuzzPageMachine.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/MemoryFileCompress.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The program gives loaded pages their types: structs, delegates, arrays, references and
// functions. It is assembled once into a machine shared by every input, while each input gets a
// page table of its own. The first input byte picks a raw image or an envelope to unwrap, and both
// ways end in Exercise, which loads the table, checks the round trip and then uses and releases
// the pages.
constexpr const char* kProgram = R"(
    version 12
    code { RETURN }
    delegates { "Handler" void () }
    structs {
        "Node" ctor "Node@0" dtor "Node@1" { int n, string s, delegate Handler d, array<int> values },
        "Holder" { struct Node inner, ref string alias, array<delegate Handler> handlers, ref int r, void },
    }
    functions {
        "unused" void (),
        "Node@0" void (),
        "Node@1" void (),
        "f" void () parentpage,
        "call" void (int a, string s, ref int r, void) { struct Holder h, array<array<string>> grid },
    }
    globals { int count, string name, struct Holder holder, array<int> numbers }
)";

// Gives an empty vector when the table refuses to save. Exercise skips the round trip if that
// happens to the loaded table, but aborts if it happens to the reloaded one.
std::vector<std::uint8_t> Save(const tarnvm::CPageTable& table)
{
    tarnvm::CWriteFile writer;
    if (!table.Save(writer))
        return {};
    return {writer.Data(), writer.Data() + writer.GetSize()};
}

void Exercise(fuzzsupport::CFuzzPageMachine& machine, const std::uint8_t* data, int size)
{
    tarnvm::CPageTable table;
    table.SetMachine(&machine);
    tarnvm::CReadFile reader;
    if (!reader.SetData(data, size) || !table.Load(reader))
        return;

    // This comes before the calls below, which change characters and copy pages, so it compares
    // the state just as it was loaded.
    const std::vector<std::uint8_t> saved = Save(table);
    if (!saved.empty()) {
        tarnvm::CPageTable again;
        again.SetMachine(&machine);
        tarnvm::CReadFile savedReader;
        savedReader.SetData(saved.data(), static_cast<int>(saved.size()));
        if (!again.Load(savedReader) || Save(again) != saved)
            std::abort();
    }

    table.TotalPageBytes();
    // Taken once, because CopyPage below may add pages: with a growing bound the loop would go on
    // to copy the copies.
    const std::int32_t loaded = table.GetSize();
    for (std::int32_t page = 0; page < loaded; ++page) {
        table.GetSlotCount(page);
        if (tarnvm::CStringPage* text = table.GetStringPage(page)) {
            text->GetChar(3);
            text->SetChar(0x8140, 1);
        }
        if (tarnvm::CDelegatePage* delegate = table.GetDelegatePage(page)) {
            std::int32_t object = 0, function = 0, parent = 0;
            // The cap ends the walk even if a loaded delegate goes on yielding calls.
            for (int calls = 0; calls < 64 && delegate->NextCall(object, function, parent); ++calls) {
            }
        }
        if (tarnvm::CArrayPage* array = table.GetArrayPage(page); array && array->GetCount() > 0)
            array->GetPageNumberAt(0);
        table.CopyPage(page);
    }
    // The size is read afresh here, so pages added by the copying are released too.
    for (std::int32_t page = 0; page < table.GetSize(); ++page)
        table.Release(page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzsupport::CFuzzPageMachine machine(kProgram);
    if (size < 1 || size > (1 << 20))
        return 0;
    // Only the lowest bit counts: 2 means a raw image, 3 an envelope. An input of one byte leaves
    // an empty image.
    const bool enveloped = data[0] & 1;
    ++data;
    --size;
    if (!enveloped) {
        Exercise(machine, data, static_cast<int>(size));
        return 0;
    }
    static tarnvm::CMemoryFileCompress compress(nullptr);
    static const bool ready = compress.Initialize();
    memory::CFastMemory image;
    if (ready && compress.Unwrap(data, size, image))
        Exercise(machine, image.Data(), static_cast<int>(image.Size()));
    return 0;
}
