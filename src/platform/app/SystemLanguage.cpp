#include "platform/app/SystemLanguage.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

namespace kz::app {

namespace {

std::optional<std::string>& overrideLanguage() {
    static std::optional<std::string> value;
    return value;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The ISO 639-2 codes of the game's two languages, for locale names written with them.
std::string fromThreeLetters(const std::string& code) {
    if (code == "tur") return "tr";
    if (code == "eng") return "en";
    return "";
}

// The first language of the user's preferred locales, when SDL is running (on a phone: the
// device's language setting). Empty when SDL is not up or knows none.
std::string preferredLanguage() {
    if (SDL_WasInit(0) == 0) return "";
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "";
    std::string code;
    for (const SDL_Locale* l = locales; l->language && code.empty(); ++l) code = languageFromLocale(l->language);
    SDL_free(locales);
    return code;
}

// The first non-empty of the POSIX locale variables, in their order of precedence.
std::string environmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code = languageFromLocale(value);
        return code.empty() ? "en" : code;
    }
    return "en";
}

}  // namespace

std::string languageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a BCP 47 tag language[-region...].
    size_t end = 0;
    while (end < locale.size() && isAsciiLetter(locale[end])) ++end;
    if (end < locale.size()) {
        char sep = locale[end];
        if (sep != '_' && sep != '-' && sep != '.' && sep != '@') return "";
    }
    std::string code;
    for (size_t i = 0; i < end; ++i) code.push_back(lower(locale[i]));
    if (code.size() == 2) return code;
    if (code.size() == 3) return fromThreeLetters(code);
    return "";  // "C", "POSIX", "" and anything that is not a language code
}

void setSystemLanguageOverride(std::string language) {
    if (language.empty()) {
        overrideLanguage().reset();
        return;
    }
    std::string code = languageFromLocale(language);
    if (code.empty()) {
        log::warning("System language override \"{}\" names no language; using \"en\"", language);
        code = "en";
    }
    overrideLanguage() = code;
}

void clearSystemLanguageOverride() { overrideLanguage().reset(); }

bool hasSystemLanguageOverride() { return overrideLanguage().has_value(); }

std::string systemLanguage() {
    if (overrideLanguage()) return *overrideLanguage();
    if (std::string code = preferredLanguage(); !code.empty()) return code;
    return environmentLanguage();
}

}  // namespace kz::app
