/*
 * Turns a texts file's lines into per-bit definitions holding only the caption. Lines beyond bit
 * 31 are ignored, and bits without a line stay empty.
 */
#include "error_definitions.h"

#include "error_code_decoder.h"

#include <algorithm>

ErrorDefinitions definitionsFromLines(const std::vector<std::string> &lines)
{
    ErrorDefinitions definitions(ERROR_FLAG_COUNT);
    const std::size_t count = std::min(lines.size(), definitions.size());
    for (std::size_t bit = 0; bit < count; ++bit)
        definitions[bit] = ErrorDefinition{lines[bit], {}, {}, {}};
    return definitions;
}
