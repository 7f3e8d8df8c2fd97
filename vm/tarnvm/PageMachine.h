#pragma once

#include <cstdint>
#include <span>

namespace tarnvm {

class CAinFile;
class CHLLArg;
class CHLLValue;

// What the page heap needs of the machine that owns it: the program model,
// nested runs of constructors and destructors, and the local page of the
// running call (the parent page of nested functions put into delegates).
class IPageMachine {
public:
    virtual const CAinFile& GetProgram() const = 0;
    // Runs the function to completion as a method of the page. False when
    // the run gives the invalid result. A page that the function returned
    // comes back in `returnedPage` with the reference the result held (the
    // page heap releases it); -1 otherwise.
    virtual bool RunMethod(std::int32_t function, std::int32_t thisPage, std::int32_t& returnedPage) = 0;
    // Runs the function to completion for native code (a library's
    // callback) with the argument values, on the page or, for -1, as a plain
    // function. The result holds the reference to a page it returned; the
    // invalid value when the run failed.
    virtual CHLLArg& RunMethod(CHLLArg& result, std::int32_t function, std::int32_t thisPage,
                               std::span<const CHLLValue> arguments) = 0;
    // -1 outside any call.
    virtual std::int32_t GetCurrentLocalPage() const = 0;

protected:
    ~IPageMachine() = default;
};

} // namespace tarnvm
