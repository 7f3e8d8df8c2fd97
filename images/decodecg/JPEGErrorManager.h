#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace decodecg {

// libjpeg reports a fatal error by calling error_exit, which must not
// return. Ours writes the library's message through its output hook, then
// jumps back to the setjmp of the call that set it up, which destroys the
// library's object and fails. Only plain data lives between the setjmp and
// the jump, so no destructor is skipped.
struct SJPEGErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] inline void JumpBackOnJPEGError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<SJPEGErrorManager*>(info->err)->jump, 1);
}

inline jpeg_error_mgr* InstallJPEGErrorManager(SJPEGErrorManager& manager)
{
    jpeg_error_mgr* base = jpeg_std_error(&manager.base);
    base->error_exit = JumpBackOnJPEGError;
    return base;
}

} // namespace decodecg
