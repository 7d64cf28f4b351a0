#pragma once

// What a screen reader gets of the window: the code field's value is the
// eight characters shown, each cell is one check box named by its caption,
// the captions add no objects of their own, and the announcer is a
// notification.
namespace Accessibility {

// Installs the interfaces; once per application is enough, more is harmless.
void install();

} // namespace Accessibility
