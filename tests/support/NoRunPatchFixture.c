/* A shared object that is not a patch hook: it lacks RunPatch. */
__attribute__((visibility("default"))) int NotThePatchEntry(void)
{
    return 7;
}
