#pragma once

#include <cstdint>
#include <span>

namespace tarnvm {

class CAinFile;
class CHLLArg;
class CHLLValue;
struct SFunction;

// How a run for native code with argument words ended.
enum class EWordRun {
    Refused,  // nothing was done: the caller makes the general run instead
    Answered, // the function ran and left its result word
    Failed,   // the run was made and reported as the general run reports it
};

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
    // The same run for a function of the program (no object) from the words
    // of its arguments (at least its argument count of them), its scalar
    // result taken as one word; refused whenever it could differ from the
    // general run in any way.
    virtual EWordRun RunWords(const SFunction& function, const std::int32_t* words, int count, std::int32_t& result)
    {
        (void)function, (void)words, (void)count, (void)result;
        return EWordRun::Refused;
    }
    // -1 outside any call.
    virtual std::int32_t GetCurrentLocalPage() const = 0;

protected:
    ~IPageMachine() = default;
};

} // namespace tarnvm
