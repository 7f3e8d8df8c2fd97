/*
 * Passes image comments between a script's string array and the resume image code. Writing gathers
 * the element texts into a vector and hands it to a short-lived CResume; reading fills such a
 * vector first and then rebuilds the array from it. Each path uses the machine's resume manager
 * for storage.
 */
#include "vm/tarnvm/ResumeCalls.h"

#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/PageInterfaces.h"
#include "vm/tarnvm/Resume.h"
#include "vm/tarnvm/ResumeMessages.h"

#include <vector>

namespace tarnvm {

namespace {

constexpr const char kCommentCall[] = "system.ResumeWriteComment";

bool Fail(CJaffaVM& vm, const char* text)
{
    vm.ReportNamedError(kCommentCall, text);
    return false;
}

} // namespace

bool ResumeWriteComments(CJaffaVM& vm, const std::string& key, const std::string& name, IVMArray* array)
{
    std::vector<std::string> comments;
    // A null array counts as no elements, so the image gets an empty comment list.
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        IString* text = array->GetString(i);
        if (!text)
            return Fail(vm, resumemsg::kStringPage);
        // An element without text stands for an empty comment.
        const char* bytes = text->Get();
        comments.emplace_back(bytes ? bytes : "");
    }
    CResume resume;
    return resume.WriteComments(name, key, comments, vm.GetResumeManager());
}

bool ResumeReadComments(CJaffaVM& vm, const std::string& key, const std::string& name, IVMArray* array)
{
    std::vector<std::string> comments;
    CResume resume;
    const bool read = resume.ReadComments(name, key, comments, vm.GetResumeManager());
    // The array is freed before the read result is looked at, so a failed read leaves it empty and
    // partly read comments never reach the script.
    if (!array || !array->Free())
        return Fail(vm, resumemsg::kArrayFree);
    if (!read)
        return false;
    if (comments.empty())
        return true;
    if (!array->Alloc(static_cast<int>(comments.size())))
        return Fail(vm, resumemsg::kArrayAlloc);
    for (std::size_t i = 0; i < comments.size(); ++i) {
        IString* text = array->GetString(static_cast<int>(i));
        if (!text)
            return Fail(vm, resumemsg::kStringPage);
        text->Set(comments[i].c_str());
    }
    return true;
}

} // namespace tarnvm
