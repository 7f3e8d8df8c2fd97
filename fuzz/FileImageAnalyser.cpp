// Drives every read of the save-image analysers over arbitrary bytes. The
// input holds the image (a copy of exactly its size, so that any read past
// its end is caught) and a program of reads with arbitrary counts.
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Aborts rather than asserts, so the checks also hold in builds with NDEBUG, and libFuzzer keeps
// the input that broke one.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A destination for a read of `count` bytes: never larger than the image
// plus one, so a read that wrongly succeeds overruns it.
std::vector<std::uint8_t> Destination(int count, std::size_t imageSize)
{
    // With a 10-byte image, a count of -5 gives 0 bytes, 7 gives 7 and 2000000000 gives 11, so a
    // huge count costs no memory. The 64-bit clamp keeps the bound from overflowing.
    const std::size_t size = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(imageSize) + 1);
    return std::vector<std::uint8_t>(size);
}

// Runs one reader through a chain of reads and compares each with a small model: the bytes it
// should need and whether it should succeed. The cursor carries over from step to step, so later
// reads start wherever earlier ones left it.
void DriveBytes(FuzzedDataProvider& input, const std::uint8_t* start, std::size_t size)
{
    const std::uint8_t* end = start + size;
    fileimage::CFileImageAnalyser reader(start, end);
    // A provider that has run dry returns only the minimum of each range, so stopping then saves
    // repeating one read up to the step limit.
    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        const std::uint8_t* before = reader.GetCursor();
        const std::size_t remaining = reader.Remaining();
        bool ok = false;
        // Bytes the read takes; a negative count must be refused.
        std::int64_t needed = 0;
        // Cleared only for ReadCString, which has checks of its own because it may move even when
        // it fails.
        bool moves = true;
        switch (input.ConsumeIntegralInRange(0, 11)) {
        case 0: {
            const int n = input.ConsumeIntegral<int>();
            ok = reader.Skip(n);
            needed = n;
            break;
        }
        case 1: { std::int8_t v; ok = reader.ReadInt8(v); needed = 1; break; }
        case 2: { bool v; ok = reader.ReadBool(v); needed = 1; break; }
        case 3: { std::int32_t v; ok = reader.ReadInt32(v); needed = 4; break; }
        case 4: { float v; ok = reader.ReadFloat(v); needed = 4; break; }
        case 5: {
            // The image holds at most 4096 bytes, so this range covers negative, fitting and far
            // too long lengths.
            const int n = input.ConsumeIntegralInRange(-4, 70000);
            std::string text;
            ok = reader.ReadString(text, n);
            needed = n;
            // The text may come out shorter than the field, but the cursor must still pass all n
            // bytes.
            Require(!ok || static_cast<std::int64_t>(text.size()) <= needed);
            break;
        }
        case 6: {
            std::string text;
            ok = reader.ReadCString(text);
            // Fails without moving at the end, or moves to the end without a NUL.
            Require(ok || reader.GetCursor() == before || reader.GetCursor() == end);
            // The terminator is consumed but not stored: reading "ab" and its NUL gives a text of
            // 2 and moves the cursor by 3.
            Require(!ok || reader.GetCursor() == before + text.size() + 1);
            moves = false;
            break;
        }
        case 7: {
            const int n = input.ConsumeIntegral<int>();
            auto destination = Destination(n, size);
            ok = reader.ReadBytes(destination.data(), n);
            needed = n;
            break;
        }
        case 8: {
            // An empty array needs 0 bytes, so it must succeed even at the end of the image.
            std::vector<std::int32_t> values(input.ConsumeIntegralInRange<std::size_t>(0, 20000));
            ok = reader.ReadInt32Array(values);
            needed = static_cast<std::int64_t>(values.size()) * 4;
            break;
        }
        case 9: {
            std::vector<float> values(input.ConsumeIntegralInRange<std::size_t>(0, 8));
            ok = reader.ReadInt32Array(values);
            needed = static_cast<std::int64_t>(values.size()) * 4;
            break;
        }
        // The getters' results are ignored, so success is predicted from the bytes left; the
        // cursor check below then tests the prediction.
        case 10: reader.GetInt32(); ok = remaining >= 4; needed = 4; break;
        case 11: reader.GetFloat(); ok = remaining >= 4; needed = 4; break;
        }
        Require(reader.GetCursor() >= start && reader.GetCursor() <= end);
        if (moves) {
            // Works both ways: a read that fits must succeed, and one that does not must fail.
            // Only after this is it sound to add needed to the cursor.
            Require(ok == (needed >= 0 && needed <= static_cast<std::int64_t>(remaining)));
            Require(reader.GetCursor() == (ok ? before + needed : before));
        }
    }
}

// Follows the scheme of DriveBytes, but counts in bits, since a position here is a cursor plus an
// offset into its byte.
void DriveBits(FuzzedDataProvider& input, const std::uint8_t* start, std::size_t size)
{
    const std::uint8_t* end = start + size;
    fileimage::CFileImageBitAnalyser reader(start, end);
    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        const std::uint8_t* before = reader.GetCursor();
        const int offset = reader.GetBitOffset();
        // With 3 bytes left and 5 bits of the first already taken, 24 - 5 = 19 bits remain.
        const std::int64_t bitsLeft = (end - before) * std::int64_t{8} - offset;
        bool ok = false;
        // Bits the read takes; a negative count must be refused.
        std::int64_t bits = 0;
        switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            const int n = input.ConsumeIntegral<int>();
            ok = reader.SkipBits(n);
            bits = n;
            break;
        }
        case 1: {
            const int n = input.ConsumeIntegralInRange(-1, 10);
            std::uint8_t v = 0;
            ok = reader.ReadBits(v, n);
            Require(!ok || (n >= 1 && n <= 8 && v < (1u << n)));
            // Widths outside 1 to 8, zero included, become -1 so that the model expects a refusal.
            bits = n < 1 || n > 8 ? -1 : n;
            break;
        }
        case 2: { std::uint8_t v; ok = reader.ReadByte(v); bits = 8; break; }
        case 3: { bool v; ok = reader.ReadBool(v); bits = 1; break; }
        case 4: { std::int32_t v; ok = reader.ReadInt32(v); bits = 32; break; }
        case 5: { std::uint32_t v; ok = reader.ReadInt32(v); bits = 32; break; }
        case 6: {
            std::string tag;
            ok = reader.ReadTag(tag);
            // Checked even when the read fails, so a refused tag may not leave a longer text
            // behind.
            Require(tag.size() <= 4);
            bits = 32;
            break;
        }
        case 7: {
            const int n = input.ConsumeIntegral<int>();
            auto destination = Destination(n, size);
            ok = reader.ReadBytes(destination.data(), n);
            // A negative count becomes 0 bits, so this read is expected to succeed without moving,
            // where DriveBytes expects a refusal. The 64-bit factor keeps a count near INT_MAX
            // from overflowing.
            bits = std::max(n, 0) * std::int64_t{8};
            break;
        }
        }
        Require(reader.GetCursor() >= start && reader.GetCursor() <= end);
        Require(reader.GetBitOffset() >= 0 && reader.GetBitOffset() <= 7);
        // Finishing the last byte must carry into the cursor, so the end has just one form: cursor
        // at end, offset 0.
        Require(reader.GetCursor() < end || reader.GetBitOffset() == 0);
        Require(ok == (bits >= 0 && bits <= bitsLeft));
        // Going from byte 2, bit 6 to byte 3, bit 3 gives 8 + 3 - 6 = 5 bits.
        const std::int64_t consumed = (reader.GetCursor() - before) * std::int64_t{8} + reader.GetBitOffset() - offset;
        Require(consumed == (ok ? bits : 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto imageSize = input.ConsumeIntegralInRange<std::size_t>(0, std::min<std::size_t>(size, 4096));
    // May return fewer bytes than asked, so the code below goes by bytes.size(), not imageSize.
    const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(imageSize);
    // An allocation of exactly the image's size: one byte past it is poisoned.
    auto image = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.get());

    // Both drivers draw on the same input and the first may use it up, so the input itself decides
    // which goes first.
    const bool bitsFirst = input.ConsumeBool();
    if (bitsFirst) {
        DriveBits(input, image.get(), bytes.size());
        DriveBytes(input, image.get(), bytes.size());
    } else {
        DriveBytes(input, image.get(), bytes.size());
        DriveBits(input, image.get(), bytes.size());
    }
    return 0;
}
