#include "command_line.h"
#include "error_text_file.h"
#include "window_module.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>

namespace {

int openWindow(int argc, char *argv[], const CommandLine::WindowOptions &options)
{
    const auto fail = [](const std::string &reason) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", CommandLine::PROGRAM_NAME, reason.c_str());
        return 2;
    };
    // Beside the program itself, wherever a link to it was started from.
    const std::string program = runningExecutablePath();
    const std::size_t folderEnd = program.rfind('/');
    if (folderEnd == std::string::npos)
        return fail("the program's own folder is unknown");
    const std::string path = program.substr(0, folderEnd + 1) + WindowModule::PATH;
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(dlerror());
    auto *windowMain = reinterpret_cast<Qort5WindowMain *>(dlsym(module, WindowModule::ENTRY_NAME));
    if (!windowMain)
        return fail(dlerror());
    return windowMain(argc, argv, options.errorTextsPath ? options.errorTextsPath->c_str() : nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine::WindowOptions options;
    if (const std::optional<int> status = CommandLine::handle(argc, argv, options))
        return *status;
    return openWindow(argc, argv, options);
}
