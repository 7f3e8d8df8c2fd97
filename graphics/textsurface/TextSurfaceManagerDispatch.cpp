/*
 * Serves the script call for measuring a character: function 0 reads the text, a width reference
 * and ten property values, and returns whether the width is exact. Other function numbers give an
 * invalid result.
 */
#include "graphics/GraphicsLibraries.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace textsurface {

tarnvm::CHLLValue* TextSurfaceManagerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                              std::vector<tarnvm::CHLLArg>* arguments)
{
    if (function != 0) {
        result->SetInvalid();
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    // The width goes to an int or a bool variable; anything else gets
    // nothing.
    std::int32_t* width = a[1].GetRefInt();
    if (!width) {
        result->SetBool(false);
        return result;
    }
    const CTextSurfaceProperty property(a[2].GetInt(), a[3].GetInt(), a[4].GetInt(), a[5].GetInt(), a[6].GetInt(),
                                        a[7].GetFloat(), a[8].GetFloat(), a[9].GetInt(), a[10].GetInt(),
                                        a[11].GetInt());
    int measured = 0;
    // Starting from 0 gives the script a defined width even when there is no manager and
    // MeasureText returns without writing one.
    const bool exact = MeasureText(property, a[0].GetString(), measured);
    *width = measured;
    result->SetBool(exact);
    return result;
}

} // namespace textsurface
