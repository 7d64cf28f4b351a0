#pragma once

#include "text_encoding.h"

#include <deque>
#include <string>
#include <string_view>

// The devices of a log or a stream (--unit-pattern), each a Unit with a
// std::string name as the output shows it, in the order first met. A log
// holds a few, so they are looked for one by one; each stays where it is.
template <typename Unit> class NamedUnits {
public:
    // terminalSafe: a name is shown with its control characters escaped.
    explicit NamedUnits(bool terminalSafe) : terminalSafe_(terminalSafe) { }

    // The unit of this name, made when first met (isNew then true).
    Unit &named(std::string_view name, bool &isNew)
    {
        shown_.clear();
        if (terminalSafe_)
            appendTerminalSafe(shown_, name);
        else
            shown_ = name;
        isNew = false;
        for (Unit &unit : units_) {
            if (unit.name == shown_)
                return unit;
        }
        isNew = true;
        Unit &unit = units_.emplace_back();
        unit.name = shown_;
        return unit;
    }

    [[nodiscard]] bool empty() const { return units_.empty(); }
    Unit &front() { return units_.front(); }
    auto begin() { return units_.begin(); }
    auto end() { return units_.end(); }
    auto begin() const { return units_.begin(); }
    auto end() const { return units_.end(); }

private:
    bool terminalSafe_;
    std::string shown_;
    std::deque<Unit> units_;
};
