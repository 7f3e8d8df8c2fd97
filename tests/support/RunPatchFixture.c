/* A patch hook for tests: answers 4200 + the show command when it was
   handed the values the test passes, -1 otherwise. */
#include <stddef.h>
#include <string.h>

__attribute__((visibility("default"))) int RunPatch(void* instance, void* previousInstance,
                                                     const char* commandLine, int showCommand,
                                                     const char* token)
{
    if (instance != (void*)0x1000 || previousInstance != NULL || strcmp(commandLine, "-x") != 0 ||
        strcmp(token, "token") != 0)
        return -1;
    return 4200 + showCommand;
}
