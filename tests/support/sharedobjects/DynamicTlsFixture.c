/* A library with thread-local data of its own. Loaded at run time, its
   block is one the C library allocates with malloc in each thread at the
   first use, as it does for the software GL driver's LLVM. */
__thread void* g_slots[3];

__attribute__((visibility("default"))) void** DynamicTlsSlots(void)
{
    return g_slots;
}
