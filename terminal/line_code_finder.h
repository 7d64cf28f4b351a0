#pragma once

#include "line_codes.h"

class CodePattern;

// Where a watched line source's codes sit: --scan's rule, or the user's
// pattern (kept alive by the caller while the finder is used).
[[nodiscard]] CodeFinder lineCodeFinder(const CodePattern *pattern);
