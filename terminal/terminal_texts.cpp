#include "terminal_texts.h"

namespace TerminalTexts {

void appendInvalidCode(std::string &message, std::string_view text)
{
    message += "\"$";
    message += text;
    message += "\" is an invalid integer";
}

std::string invalidCode(std::string_view text)
{
    std::string message;
    appendInvalidCode(message, text);
    return message;
}

LoadingReport loadingReport(std::string_view path, const LoadFailure &failure)
{
    const std::string file(path);
    std::string message;
    std::string_view kindName = "EFOpenError";
    switch (failure.kind) {
    case LoadFailure::Kind::FolderUnknown: message = "The program's own folder is unknown"; break;
    case LoadFailure::Kind::NotRegular: message = "\"" + file + "\" is not a regular file"; break;
    case LoadFailure::Kind::CannotOpen: message = "Unable to open file \"" + file + "\""; break;
    case LoadFailure::Kind::CannotRead:
        message = "Unable to read file \"" + file + "\"";
        kindName = "EReadError";
        break;
    case LoadFailure::Kind::Exception:
        // Its reason is all there is to say.
        return {"Loading ErrorCodes from file \"" + file + "\" failed!", failure.reason + " [Exception]"};
    }
    if (!failure.reason.empty())
        message += ": " + failure.reason;
    return {"Loading ErrorCodes from file \"" + file + "\" failed!",
        message + " [" + std::string(kindName) + "]"};
}

} // namespace TerminalTexts
