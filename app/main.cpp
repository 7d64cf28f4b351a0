#include "byte_streams.h"
#include "command_line.h"
#include "error_text_file.h"
#include "window_module.h"

#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace {

int openWindow(CommandLine::WindowOptions &options)
{
    const auto fail = [](const std::string &reason) {
        // Escaped: the reason may hold the program's folder or a foreign module's words.
        MessageStream(STDERR_FILENO, CommandLine::PROGRAM_NAME, nullptr).say("cannot open a window: " + reason);
        return 2;
    };
    // Beside the program itself, wherever a link to it was started from.
    const std::string program = runningExecutablePath();
    const std::size_t folderEnd = program.rfind('/');
    if (folderEnd == std::string::npos)
        return fail("the program's own folder is unknown");
    const auto loaded = WindowModule::load(program.substr(0, folderEnd + 1) + WindowModule::PATH);
    if (const auto *reason = std::get_if<std::string>(&loaded))
        return fail(*reason);

    std::vector<char *> argv;
    for (std::string &argument : options.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return std::get<Qort5WindowMain *>(loaded)(
        int(argv.size() - 1), argv.data(), options.errorTextsPath ? options.errorTextsPath->c_str() : nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine::WindowOptions options;
    if (const std::optional<int> status = CommandLine::handle(argc, argv, options))
        return *status;
    return openWindow(options);
}
