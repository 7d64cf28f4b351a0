#pragma once

// The window's words in the user's language, as QLocale() names it (from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, unless a program set a default):
// ours, built in, and Qt's own for its standard buttons and dialogs where
// they are installed. A language without a translation keeps the English.
namespace Translations {

// Again for each window, so that a locale set in between is followed.
void install();

} // namespace Translations
