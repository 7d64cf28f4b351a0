#pragma once

#include "source.h"
#include "source_address.h"
#include "source_settings.h"

#include <memory>

class CodePattern;

// The source an address names, not started yet. pattern: where codes sit in
// a line, null for --scan's rule (unused by Modbus), kept alive by the caller.
[[nodiscard]] std::unique_ptr<Source> makeSource(const SourceAddress &address, const SourceSettings &settings,
    SourceListener &listener, const CodePattern *pattern);
