/*
 * Offers the log to scripts as a library of numbered functions. The dispatcher unpacks the
 * arguments, calls the matching method on the program-wide log and puts the answer into the result
 * value. Saving and loading pass the log image through a script's int array, four bytes to an
 * element.
 */
#include "adventure/advloglist/ADVLogList.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <climits>
#include <cstring>
#include <string>

namespace advloglist {

namespace {

// The image into the array: as many ints as it has 4-byte words, in the
// array's memory order.
bool SaveToArray(const CADVLogList& log, tarnvm::IVMArray* array)
{
    const std::vector<std::uint8_t> image = log.MakeImage();
    // Exact, because MakeImage pads to whole words.
    const std::size_t words = image.size() / 4;
    // Alloc takes an int, so the word count has to fit one. A failure after this point leaves the
    // array resized and partly filled.
    if (!array || words > INT_MAX || !array->Alloc(static_cast<int>(words)))
        return false;
    for (std::size_t i = 0; i < words; ++i) {
        int* element = array->GetIntPtr(static_cast<int>(i));
        if (!element)
            return false;
        // The bytes are copied as they are, so loading the same way restores the image whatever
        // the machine's byte order.
        std::memcpy(element, image.data() + i * 4, 4);
    }
    return true;
}

bool LoadFromArray(CADVLogList& log, tarnvm::IVMArray* array)
{
    const int count = array ? array->GetCount() : 0;
    if (count <= 0)
        return false;
    // Widened before multiplying, as count * 4 could overflow an int.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const int* element = array->GetIntPtr(i);
        if (!element)
            return false;
        std::memcpy(image.data() + static_cast<std::size_t>(i) * 4, element, 4);
    }
    return log.LoadImage(image.data(), image.size());
}

} // namespace

tarnvm::CHLLValue* ADVLogListDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments)
{
    CADVLogList* log = GetADVLogList();
    // Numbers run from 0 to 14. Without a log every function answers invalid, the queries
    // included.
    if (function > 14 || !log) {
        result->SetInvalid();
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    // Cases that break out answer void at the end; those with a value return at once.
    switch (function) {
    case 0: log->Clear(); break;
    case 1: log->AppendText(a[0].GetString(), a[1].GetString()); break;
    case 2: log->NewLine(); break;
    case 3: log->Commit(); break;
    case 4: log->AddPair(a[0].GetString(), a[1].GetString()); break;
    case 5: log->SetEnabled(a[0].GetBool()); break;
    case 6: result->SetBool(log->IsEnabled()); return result;
    case 7: result->SetInt(log->GetEntryCount()); return result;
    case 8: result->SetInt(log->GetLineCount(a[0].GetInt())); return result;
    // The view points into the log's own text, so it is copied into a string first.
    case 9: *result = tarnvm::CHLLValue(std::string(log->GetLine(a[0].GetInt(), a[1].GetInt()))); return result;
    case 10: result->SetInt(log->GetPairCount(a[0].GetInt())); return result;
    case 11: *result = tarnvm::CHLLValue(log->GetPairFirst(a[0].GetInt(), a[1].GetInt())); return result;
    case 12: *result = tarnvm::CHLLValue(log->GetPairSecond(a[0].GetInt(), a[1].GetInt())); return result;
    case 13: result->SetBool(SaveToArray(*log, a[0].GetArrayPage())); return result;
    // Only 14 gets here, since larger numbers were turned away above.
    default: result->SetBool(LoadFromArray(*log, a[0].GetArrayPage())); return result;
    }
    result->SetVoid();
    return result;
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("ZuroraraADVLogList", ADVLogListDispatch);
}

} // namespace advloglist
