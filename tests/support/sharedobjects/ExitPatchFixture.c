/* A patch hook for the host's tests: takes the program over and ends it
   with 37 when it was handed a start token of 37 characters. */
#include <string.h>

__attribute__((visibility("default"))) int RunPatch(void* instance, void* previousInstance, const char* commandLine,
                                                     int showCommand, const char* token)
{
    (void)instance;
    (void)previousInstance;
    (void)commandLine;
    (void)showCommand;
    return token && strlen(token) == 37 ? 37 : 1;
}
