/*
 * Reads the command line, then takes one of two paths. The window mode loads the window module
 * from beside the executable and hands it the request's Qt arguments and start values. Every other
 * mode, usage errors included, goes through a TerminalModes object, whose return value becomes the
 * exit status. Standard streams are guarded before anything else, and running out of memory is
 * reported instead of aborting.
 */
#include "byte_streams.h"
#include "command_line.h"
#include "error_text_file.h"
#include "terminal_modes.h"
#include "terminal_texts.h"
#include "window_module.h"

#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace {

// Returns 2 when the module cannot be found or loaded; otherwise whatever the window's entry
// returns.
int openWindow(CommandLine::Request &request)
{
    const auto fail = [](const std::string &reason) {
        // Escaped: the reason may hold the program's folder or a foreign module's words.
        MessageStream(STDERR_FILENO, CommandLine::PROGRAM_NAME, nullptr)
            .say("cannot open a window: " + reason);
        return 2;
    };
    // Beside the program itself, wherever a link to it was started from.
    const std::string program = runningExecutablePath();
    // The slash is kept, so "/opt/q/qort5-decoder" gives "/opt/q/" and then
    // "/opt/q/window/qort5-window.so".
    const std::size_t folderEnd = program.rfind('/');
    if (folderEnd == std::string::npos)
        return fail("the program's own folder is unknown");
    const auto loaded = WindowModule::load(program.substr(0, folderEnd + 1) + WindowModule::PATH);
    if (const auto *reason = std::get_if<std::string>(&loaded))
        return fail(*reason);

    // The pointers point into request.windowArguments' own strings, so the request must outlive
    // the call. The trailing null makes a C-style argv, and the count passed excludes it.
    std::vector<char *> argv;
    for (std::string &argument : request.windowArguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const SourceSettings &settings = request.sourceSettings;
    // Absent options become null pointers and flags become 0 or 1. A missing stale time becomes
    // -1, which the module reads as the source's default.
    const Qort5WindowStart start{request.errorTextsPath ? request.errorTextsPath->c_str() : nullptr,
        request.source.empty() ? nullptr : request.source.c_str(),
        request.pattern ? request.pattern->c_str() : nullptr,
        request.timePattern ? request.timePattern->c_str() : nullptr, settings.baud, settings.unit,
        settings.firstRegister, settings.inputRegisters ? 1 : 0, settings.lowWordFirst ? 1 : 0,
        settings.interval.count(), settings.stale ? settings.stale->count() : -1};
    return std::get<Qort5WindowMain *>(loaded)(int(argv.size() - 1), argv.data(), &start);
}

} // namespace

namespace {

// Each terminal mode maps to one TerminalModes call, whose result is the exit status.
int runTerminalMode(TerminalModes &modes, const CommandLine::Request &request)
{
    switch (request.mode) {
    case CommandLine::Mode::Help: return modes.print(CommandLine::helpText());
    case CommandLine::Mode::Version:
        return modes.print(std::string(CommandLine::PROGRAM_NAME) + " " QORT5_VERSION "\n");
    case CommandLine::Mode::Decode:
        return modes.decode(request.operands, request.errorTextsPath, *request.format, request.changes);
    case CommandLine::Mode::Encode: return modes.encode(request.operands, *request.format);
    case CommandLine::Mode::Scan:
        return modes.scan(request.operands, request.errorTextsPath, request.pattern, *request.format,
            request.changes, request.unitPattern);
    case CommandLine::Mode::History:
        return modes.history(request.operands, request.errorTextsPath,
            {request.pattern, request.timePattern, request.unitPattern}, *request.format);
    case CommandLine::Mode::Table: return modes.printTable(request.errorTextsPath, request.separator);
    case CommandLine::Mode::ExportHtml: return modes.exportPage(*request.pagePath, request.errorTextsPath);
    case CommandLine::Mode::Qr:
        return modes.printQrCode(*request.qrCode, request.baseUrl, request.pagePath, request.qrPngPath,
            request.errorTextsPath);
    case CommandLine::Mode::Watch:
        return modes.watch(request.source, request.sourceSettings, request.errorTextsPath,
            {request.pattern, std::nullopt, request.unitPattern}, *request.format, request.watchHistory);
    // main opens the window before building TerminalModes, so this case only ends in the trouble
    // status below.
    case CommandLine::Mode::Window: break; // opened before
    }
    return TerminalModes::EXIT_TROUBLE;
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all, before any file is opened that could take their numbers.
    const ClosedStandardStreams closed = guardStandardStreams();
    // An optional, so the handler can tell whether TerminalModes was built and can report through
    // it.
    std::optional<TerminalModes> modes;
    // Out of memory, as under a ulimit: what was written is kept and the
    // user told, where an uncaught exception would abort and lose the
    // output still held.
    try {
        auto read = CommandLine::read(argc, argv);
        auto *request = std::get_if<CommandLine::Request>(&read);
        // Checked first, so the window path never builds TerminalModes.
        if (request && request->mode == CommandLine::Mode::Window)
            return openWindow(*request);
        // Built before the usage check, because usage errors are reported through it too.
        modes.emplace(closed, CommandLine::PROGRAM_NAME);
        if (!request)
            return modes->usageError(std::get<CommandLine::UsageError>(read).message);
        return runTerminalMode(*modes, *request);
    } catch (const std::bad_alloc &) {
        if (modes)
            return modes->memoryExhausted();
        // With no TerminalModes yet, the message goes straight to standard error under the
        // program's name.
        MessageStream(STDERR_FILENO, CommandLine::PROGRAM_NAME, nullptr).say(TerminalTexts::MEMORY_EXHAUSTED);
        return TerminalModes::EXIT_TROUBLE;
    }
}
