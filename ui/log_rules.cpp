/*
 * Both patterns are compiled before any member changes, so a failure in either leaves the rules as
 * they were; the time pattern is compiled with its own option name and "time" for its messages.
 */
#include "log_rules.h"

#include "code_pattern.h"

QString LogRules::set(
    const std::optional<std::string> &codePattern, const std::optional<std::string> &timePattern)
{
    std::string error;
    std::unique_ptr<CodePattern> code;
    if (codePattern && !(code = CodePattern::compile(*codePattern, error)))
        return QString::fromStdString(error);
    std::unique_ptr<CodePattern> time;
    if (timePattern && !(time = CodePattern::compile(*timePattern, error, "--time-pattern", "time")))
        return QString::fromStdString(error);
    // An absent pattern leaves its pointer null, which clears any pattern set before.
    codePatternText_ = codePattern;
    codePattern_ = std::move(code);
    timePattern_ = std::move(time);
    return {};
}
