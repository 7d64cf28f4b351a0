#include "error_report.h"

#include "cell_texts.h"
#include "error_code_decoder.h"
#include "text_encoding.h"

#include <array>
#include <cstdio>

void appendJsonString(std::string &out, std::string_view utf8)
{
    static constexpr std::string_view HEX = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        // C1 controls escaped too, so that JSON on a terminal carries none raw.
        if (c == '\xC2' && at + 1 < utf8.size()
            && (static_cast<unsigned char>(utf8[at + 1]) & 0xE0) == 0x80) {
            const auto codePoint = static_cast<unsigned char>(utf8[++at]);
            out += "\\u00";
            out += HEX[codePoint >> 4];
            out += HEX[codePoint & 0xF];
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += HEX[static_cast<unsigned char>(c) >> 4];
                out += HEX[static_cast<unsigned char>(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

ErrorReport makeErrorReport(std::string_view fieldText, const ErrorDefinitions &definitions)
{
    ErrorReport report;
    report.input = std::string(fieldText);
    const std::string digits = withBlanksAsZeros(fieldText);
    const std::optional<std::uint32_t> value = parseErrorCode(digits);
    if (!value)
        return report;
    const std::array<char, CODE_DIGITS> code = paddedCode(digits);
    report.code.assign(code.begin(), code.end());
    report.value = *value;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((*value >> bit & 1U) != 0)
            report.active.push_back(activeError(bit, definitions));
    }
    return report;
}

ActiveError activeError(int bit, const ErrorDefinitions &definitions)
{
    const auto at = std::size_t(bit);
    ActiveError error{bit, std::uint32_t{1} << bit, std::nullopt, {}, {}, {}};
    if (at < definitions.size() && definitions[at]) {
        const ErrorDefinition &definition = *definitions[at];
        error.text = withoutMnemonics(definition.text);
        error.severity = definition.severity;
        error.cause = definition.cause;
        error.remedy = definition.remedy;
    }
    return error;
}

std::string maskText(std::uint32_t mask)
{
    std::array<char, 11> text{};
    std::snprintf(text.data(), text.size(), "0x%08x", static_cast<unsigned>(mask));
    return text.data();
}

namespace {

std::string formatDecoded(const ErrorReport &report, const ReportShape &shape)
{
    std::string text(shape.beforeCode);
    text += report.code;
    text += shape.afterCode;
    if (report.active.empty())
        text += shape.none;
    for (std::size_t i = 0; i < report.active.size(); ++i) {
        if (i > 0)
            text += shape.betweenErrors;
        text += shape.active(report.active[i]);
    }
    text += shape.end;
    return text;
}

} // namespace

std::string formatPlainReport(const ErrorReport &report)
{
    if (!report.decoded())
        return report.input + '\n' + report.failure.value_or(std::string()) + '\n';
    return formatDecoded(report, PLAIN_REPORT);
}

namespace {

// An indented "name: value" line; each line break of the value starts a
// line indented further, so that no line of it reads as a bit's.
void appendDetailLine(std::string &out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    out += "  ";
    out += name;
    out += ": ";
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '\r' && value[at] != '\n') {
            out += value[at];
            continue;
        }
        if (value[at] == '\r' && at + 1 < value.size() && value[at + 1] == '\n')
            ++at;
        out += "\n    ";
    }
    out += '\n';
}

void appendJsonMember(std::string &out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    out += ",\"";
    out += name;
    out += "\":";
    appendJsonString(out, value);
}

} // namespace

std::string formatPlainActiveLine(const ActiveError &error)
{
    std::string line = std::to_string(error.bit) + ' ' + maskText(error.mask);
    if (!error.text)
        line += " (no text)";
    else if (!error.text->empty())
        line += ' ' + *error.text;
    line += '\n';
    appendDetailLine(line, "severity", error.severity);
    appendDetailLine(line, "cause", error.cause);
    appendDetailLine(line, "remedy", error.remedy);
    return line;
}

std::string formatJsonActive(const ActiveError &error)
{
    std::string json = "{\"bit\":" + std::to_string(error.bit);
    json += R"(,"mask":")" + maskText(error.mask) + R"(","text":)";
    if (error.text)
        appendJsonString(json, *error.text);
    else
        json += "null";
    appendJsonMember(json, "severity", error.severity);
    appendJsonMember(json, "cause", error.cause);
    appendJsonMember(json, "remedy", error.remedy);
    json += '}';
    return json;
}

std::string formatJsonReport(const ErrorReport &report)
{
    std::string json;
    if (!report.decoded()) {
        // Outside input may be any bytes; JSON must be UTF-8.
        json += "{\"input\":";
        appendJsonString(json, utf8WithReplacements(report.input));
        json += ",\"error\":";
        appendJsonString(json, utf8WithReplacements(report.failure.value_or(std::string())));
        json += '}';
        return json;
    }
    return formatDecoded(report, JSON_REPORT);
}

std::string formatPlainEncoded(std::uint32_t code)
{
    const std::array<char, CODE_DIGITS> digits = upperCaseDigits(code);
    return std::string(digits.begin(), digits.end()) + '\n';
}

std::string formatJsonEncoded(std::uint32_t code)
{
    std::string json = "{\"bits\":[";
    bool first = true;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((code >> bit & 1U) == 0)
            continue;
        if (!first)
            json += ',';
        json += std::to_string(bit);
        first = false;
    }
    const std::array<char, CODE_DIGITS> digits = upperCaseDigits(code);
    json += "],\"code\":\"";
    json.append(digits.begin(), digits.end());
    json += "\"}";
    return json;
}
