// Modules that export the window's entry but are not the window built with
// the program: another program's, a stale build's, a forgery's. Each ends the
// process with SIGABRT or SIGSEGV if anything of it is called.
#include <cstdlib>

#define EXPORTED extern "C" __attribute__((visibility("default")))

#if defined(ANOTHER_SIGNATURE)
EXPORTED void qort5_window_main(const double *scale)
{
    std::abort();
}
#elif defined(ENTRY_AS_DATA)
// The identifier copied, unpadded as the window's own, and data where the
// entry should be.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
__attribute__((no_sanitize("address")))
#endif
#endif
EXPORTED const char qort5_window_build[] = ENTRY_AS_DATA;
EXPORTED const unsigned char qort5_window_main[64] = {};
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
