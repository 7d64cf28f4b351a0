#pragma once

// What a screen reader gets of the window beyond Qt's own interfaces: the
// code field's value is the eight characters shown, the captions add no
// objects of their own (each cell, a checkable button, is already named by
// its caption), the announcer is a notification, the history's lanes
// are a table of episodes, and a tab bar has its tabs as children, no more.
namespace Accessibility {

// Installs the interfaces; once per application is enough, more is harmless.
void install();

} // namespace Accessibility
