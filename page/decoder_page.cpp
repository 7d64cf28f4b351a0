#include "decoder_page.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "page_template.h"
#include "text_encoding.h"

#include <cstdint>

namespace DecoderPage {
namespace {

void appendHex(std::string &out, std::uint64_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += "0123456789abcdef"[(value >> shift) & 0xF];
}

// FNV-1a, 64 bits: a fingerprint against mix-ups, not against forgery.
class Digest {
public:
    void add(std::string_view bytes)
    {
        for (const char byte : bytes) {
            hash_ ^= static_cast<unsigned char>(byte);
            hash_ *= 0x100000001b3ULL;
        }
    }
    // A field with its length first, so that no two lists of fields give
    // the same bytes.
    void addField(std::string_view bytes)
    {
        add(std::to_string(bytes.size()));
        add(":");
        add(bytes);
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

void appendMember(std::string &out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    out += ",\"";
    out += name;
    out += "\":";
    appendScriptSafeJson(out, value);
}

} // namespace

void appendScriptSafeJson(std::string &out, std::string_view text)
{
    const std::string utf8 = utf8WithReplacements(text);
    out += '"';
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        const auto escaped = [&out](std::uint32_t point) {
            out += "\\u";
            appendHex(out, point, 4);
        };
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '&') {
            escaped(static_cast<unsigned char>(c));
        } else if (c == '\xe2' && at + 2 < utf8.size() && utf8[at + 1] == '\x80'
            && (utf8[at + 2] == '\xa8' || utf8[at + 2] == '\xa9')) {
            // Line and paragraph separators end a line in older scripts.
            escaped(utf8[at + 2] == '\xa8' ? 0x2028 : 0x2029);
            at += 2;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string tableFingerprint(const ErrorDefinitions &definitions)
{
    // Of what the page shows, so that a texts file and the table --table
    // makes of it are one table.
    Digest digest;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const ActiveError error = activeError(bit, definitions);
        if (!error.text) {
            digest.add("-");
            continue;
        }
        digest.add("+");
        for (const std::string *field : {&*error.text, &error.severity, &error.cause, &error.remedy})
            digest.addField(*field);
    }
    std::string fingerprint;
    appendHex(fingerprint, digest.value() >> 16, 12);
    return fingerprint;
}

std::string page(const ErrorDefinitions &definitions)
{
    // Each bit as a report shows it: its text without mnemonic marks, or
    // null where nothing defines it.
    std::string data = "{\"fingerprint\":\"" + tableFingerprint(definitions) + "\",\"errors\":[";
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if (bit > 0)
            data += ',';
        const ActiveError error = activeError(bit, definitions);
        if (!error.text) {
            data += "null";
            continue;
        }
        data += "{\"text\":";
        appendScriptSafeJson(data, *error.text);
        appendMember(data, "severity", error.severity);
        appendMember(data, "cause", error.cause);
        appendMember(data, "remedy", error.remedy);
        data += '}';
    }
    data += "]}";

    const std::size_t marker = PAGE_TEMPLATE.find(DATA_MARKER);
    std::string html;
    html.reserve(PAGE_TEMPLATE.size() + data.size());
    html.append(PAGE_TEMPLATE.substr(0, marker));
    html += data;
    html.append(PAGE_TEMPLATE.substr(marker + DATA_MARKER.size()));
    return html;
}

std::string linkFragment(std::string_view digits, std::string_view fingerprint)
{
    std::string fragment = "#code=";
    fragment += digits;
    fragment += "&table=";
    fragment += fingerprint;
    return fragment;
}

} // namespace DecoderPage
