#pragma once
// The device's system language (an application service).
//
// systemLanguage() answers with a lower-case ISO 639-1 code ("tr", "en", "de", ...):
//   1. the override, when one is set (the runner's --lang flag, tests);
//   2. else, while SDL is running (a window is open), the first language of SDL's preferred
//      locales: the device's language on a phone; on the desktop SDL reads LANGUAGE and LANG;
//   3. else (SDL not up, or it knows no language: LANG unset or "C") the first non-empty of the
//      POSIX locale variables LC_ALL, LC_MESSAGES, LANG, in that order of precedence (so
//      LC_ALL=C hides LANG=tr_TR.UTF-8, as it does for every program);
//   4. "en" when that value names no language ("C", "POSIX", unset, or not a locale name).
#include <string>
#include <string_view>

namespace kz::app {

std::string systemLanguage();

// Sets the language that systemLanguage() reports, as a code or a locale name ("tr", "TR",
// "tr_TR.UTF-8", "tr-TR"); it is normalised like the locale variables. An empty text removes
// the override. A text that names no language logs a warning and makes the language "en".
void setSystemLanguageOverride(std::string language);
void clearSystemLanguageOverride();
bool hasSystemLanguageOverride();

// The language code of one locale name, or "" when it names none: "tr_TR.UTF-8" -> "tr",
// "en-US" -> "en", "de" -> "de", "tur" -> "tr", "C" / "POSIX" / "C.UTF-8" / "" -> "".
std::string languageFromLocale(std::string_view locale);

}  // namespace kz::app
