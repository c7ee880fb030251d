// libswipl keeps a few small blocks of its start-up arguments after
// PL_cleanup; they are the library's own and not ours to free. Only used
// when the program is built with LeakSanitizer.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libswipl.so\n";
}
