#pragma once

#include <functional>
#include <initializer_list>

class Source;

// A blocking loop for a caller without an event loop of its own (the
// terminal): starts the source and drives it until one of stopSignals
// arrives, the source ends, or goesOn() returns false after a call. The
// signals are blocked but while the loop waits, so none arrives unseen
// between a check and a wait; their handlers are restored after.
enum class LoopEnd { Signalled, SourceEnded, Stopped };
LoopEnd runSource(
    Source &source, std::initializer_list<int> stopSignals, const std::function<bool()> &goesOn);
