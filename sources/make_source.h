#pragma once

#include "line_codes.h"
#include "source.h"
#include "source_address.h"
#include "source_settings.h"

#include <memory>

class CodePattern;

// The source an address names, not started yet. patterns: where codes sit in
// a line, and which device a line is of (unused by Modbus).
[[nodiscard]] std::unique_ptr<Source> makeSource(const SourceAddress &address, const SourceSettings &settings,
    SourceListener &listener, LinePatterns patterns);
