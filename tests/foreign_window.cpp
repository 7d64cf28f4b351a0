// Modules that export the window's entry but are not the window built with
// the program: another program's, a stale build's. Each ends the process
// with SIGABRT if anything of it is called.
#include <cstdlib>

#define EXPORTED extern "C" __attribute__((visibility("default")))

#if defined(ANOTHER_SIGNATURE)
EXPORTED void qort5_window_main(const double *scale)
{
    std::abort();
}
#else
EXPORTED int qort5_window_main(int, char *[], const char *)
{
    std::abort();
}
#if defined(BUILD_AS_FUNCTION)
EXPORTED void qort5_window_build()
{
    std::abort();
}
#elif defined(STALE_BUILD)
EXPORTED const char qort5_window_build[] = STALE_BUILD;
#endif
#endif
