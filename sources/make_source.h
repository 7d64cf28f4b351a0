#pragma once

#include "line_codes.h"
#include "source.h"
#include "source_address.h"
#include "source_settings.h"

#include <memory>

// The source an address names, not started yet. finder: where codes sit in a
// line (unused by Modbus).
[[nodiscard]] std::unique_ptr<Source> makeSource(const SourceAddress &address, const SourceSettings &settings,
    SourceListener &listener, CodeFinder finder);
