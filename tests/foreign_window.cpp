// Modules that export the window's entry but are not the window linked with
// the program: another program's, one whose constructor runs on loading, the
// window's own parts linked again with one more string, and a forgery that
// copies the build ID. Each ends the process with SIGABRT or SIGSEGV if
// anything of it runs.
#include <cstdlib>

#define EXPORTED extern "C" __attribute__((visibility("default")))

#if defined(ANOTHER_SIGNATURE)
EXPORTED void qort5_window_main(const double *scale)
{
    std::abort();
}
#elif defined(ENTRY_AS_DATA)
// Linked with the window's build ID, and data where the entry should be.
EXPORTED const unsigned char qort5_window_main[64] = {};
#elif defined(REBUILT)
// Beside the window's own parts, which bring its entry: a source changed.
EXPORTED __attribute__((used)) const char qort5_rebuilt_with[] = "one string changed";
#elif defined(CONSTRUCTOR)
// dlopen() would run this before anything could be asked of the module.
__attribute__((constructor)) static void runsOnLoading()
{
    std::abort();
}
EXPORTED int qort5_window_main(int, char *[], const char *)
{
    std::abort();
}
#endif
