/*
 * Calls a function whose signature is known only at run time, through libffi. The return code and
 * the argument kinds are mapped to ffi types, a call description is prepared from them, and the
 * result is brought into 32 bits. All checks come before the call.
 */
#include "vm/hllbinder/CallDLL.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/ObjType.h"

#include <ffi.h>

#include <cstring>

namespace hllbinder {

namespace {

constexpr const char* kBadReturnType = "CCallDLL::DynaCall() Couldn't receive result object type [%d]";
constexpr const char* kBadCount = "CCallDLL::DynaCall() Couldn't receive number of args [%d]";

// Null means an unsupported code. DynaCall later compares the returned pointer with libffi's own
// type objects to see how to read the result.
ffi_type* ReturnTypeFor(std::int32_t returnType)
{
    switch (returnType) {
    case tarnvm::typecode::Slot:
        return &ffi_type_void;
    case tarnvm::typecode::Int:
    case tarnvm::typecode::String:
    case tarnvm::typecode::Bool:
        return &ffi_type_sint32;
    case tarnvm::typecode::Float:
        return &ffi_type_float;
    default:
        return nullptr;
    }
}

ffi_type* ArgumentTypeFor(SDllArgument::EKind kind)
{
    switch (kind) {
    case SDllArgument::EKind::Float:
        return &ffi_type_float;
    case SDllArgument::EKind::Pointer:
        return &ffi_type_pointer;
    case SDllArgument::EKind::Int:
        break;
    }
    return &ffi_type_sint32;
}

} // namespace

std::int32_t CCallDLL::DynaCall(const SDllArgument* arguments, int count, void* procedure, std::int32_t returnType)
{
    ffi_type* resultType = ReturnTypeFor(returnType);
    if (!resultType) {
        usernotice::Error(FormatString(kBadReturnType, returnType));
        return 0;
    }
    // The limit guards the fixed arrays below. A null argument list is accepted when the count is
    // 0.
    if (count < 0 || count > kMaxArguments || (count > 0 && !arguments)) {
        usernotice::Error(FormatString(kBadCount, count));
        return 0;
    }
    // A null procedure gives 0 without a notice, unlike a bad type or count.
    if (!procedure)
        return 0;

    ffi_type* types[kMaxArguments];
    void* values[kMaxArguments];
    for (int i = 0; i < count; ++i) {
        types[i] = ArgumentTypeFor(arguments[i].kind);
        // libffi reads each value through its own pointer; the union's
        // members all start at its address.
        values[i] = const_cast<void*>(static_cast<const void*>(&arguments[i].i));
    }
    // The description keeps a pointer to types, so that array has to live until ffi_call is done.
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), resultType, types) != FFI_OK)
        return 0;

    // Integer results come back widened to a full register.
    union {
        ffi_arg integer;
        float real;
    } result{};
    ffi_call(&cif, FFI_FN(procedure), &result, values);
    if (resultType == &ffi_type_void)
        return 0;
    if (resultType == &ffi_type_float) {
        // Copies the float's bits without converting the value: 1.0f comes back as 0x3F800000.
        std::int32_t bits;
        std::memcpy(&bits, &result.real, sizeof bits);
        return bits;
    }
    return static_cast<std::int32_t>(result.integer);
}

} // namespace hllbinder
