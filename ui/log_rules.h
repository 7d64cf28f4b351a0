#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

class CodePattern;

// Where codes and times sit in a log's lines, as the command line gave them
// (--pattern, --time-pattern): compiled once, for the logs the window opens
// and the line sources it follows. None: the default rules.
class LogRules {
public:
    // Why not, in a sentence (the rules stay as they were), or empty.
    QString set(const std::optional<std::string> &codePattern, const std::optional<std::string> &timePattern);

    [[nodiscard]] const std::optional<std::string> &codePatternText() const { return codePatternText_; }
    [[nodiscard]] const CodePattern *codePattern() const { return codePattern_.get(); }
    [[nodiscard]] const CodePattern *timePattern() const { return timePattern_.get(); }

private:
    std::optional<std::string> codePatternText_;
    std::shared_ptr<const CodePattern> codePattern_;
    std::shared_ptr<const CodePattern> timePattern_;
};
