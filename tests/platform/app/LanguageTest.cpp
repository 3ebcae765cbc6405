// The device language: locale names, the POSIX order of the variables, the override, and
// while SDL runs, SDL's preferred locales before the POSIX variables (the override still first).
#include "platform/app/SystemLanguage.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace kz;

namespace {

// Each test starts with no override and no locale variables, and leaves none behind.
class SystemLanguage : public ::testing::Test {
protected:
    // Cleared on both sides because the environment and the override belong to the whole process:
    // the machine's own locale must not leak in, nor one test's settings into the next.
    SystemLanguage() { clear(); }
    ~SystemLanguage() override { clear(); }
    static void clear() {
        app::clearSystemLanguageOverride();
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(v);
    }
};

class SdlLanguage : public SystemLanguage {
protected:
    // Runs before the base destructor. It shuts the subsystem down for a test that left it
    // running, and the check avoids a second shutdown where the test did it itself.
    ~SdlLanguage() override {
        if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

}  // namespace

// The language is the part before "_", "-", "." or "@", in lower case. Some three-letter codes map
// to two letters (tur to tr, eng to en), but fil has no such form and yields nothing, as do
// digits, a leading space or a path.
TEST_F(SystemLanguage, LocaleNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"tr_TR.UTF-8", "tr"}, {"tr_TR", "tr"},      {"tr", "tr"},          {"TR", "tr"},
        {"tr-TR", "tr"},       {"tr.UTF-8", "tr"},   {"tr_TR@euro", "tr"},  {"tur", "tr"},
        {"en_US.UTF-8", "en"}, {"en_GB", "en"},      {"de_DE.UTF-8", "de"}, {"ru_RU.KOI8-R", "ru"},
        {"az_AZ", "az"},       {"eng", "en"},        {"C", ""},             {"POSIX", ""},
        {"C.UTF-8", ""},       {"", ""},             {"fil_PH", ""},        {"t", ""},
        {"tr1", ""},           {"/usr/share", ""},   {"türkçe", ""},        {" tr", ""},
    };
    for (auto& [locale, code] : cases) EXPECT_EQ(app::languageFromLocale(locale), code) << '"' << locale << '"';
}

TEST_F(SystemLanguage, UnknownOrUnsetMeansEnglish) {
    EXPECT_EQ(app::systemLanguage(), "en");
    setenv("LANG", "C", 1);
    EXPECT_EQ(app::systemLanguage(), "en");
    setenv("LANG", "", 1);
    EXPECT_EQ(app::systemLanguage(), "en");
}

// LC_ALL comes before LC_MESSAGES, and that before LANG. The first one set decides even when it
// names no language: with LC_ALL=C the answer is the default "en", not the "de" of LC_MESSAGES.
TEST_F(SystemLanguage, VariablesInPosixOrder) {
    setenv("LANG", "tr_TR.UTF-8", 1);
    EXPECT_EQ(app::systemLanguage(), "tr");
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(app::systemLanguage(), "de");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(app::systemLanguage(), "en") << "LC_ALL=C decides, even over a Turkish LANG";
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(app::systemLanguage(), "de") << "an empty variable does not count";
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(app::systemLanguage(), "tr");
}

TEST_F(SystemLanguage, OverrideWinsAndCanBeRemoved) {
    setenv("LANG", "de_DE.UTF-8", 1);
    app::setSystemLanguageOverride("TR");
    EXPECT_TRUE(app::hasSystemLanguageOverride());
    EXPECT_EQ(app::systemLanguage(), "tr");
    // An override goes through the same reduction as a locale name, so the region is dropped.
    app::setSystemLanguageOverride("en-US");
    EXPECT_EQ(app::systemLanguage(), "en");
    app::setSystemLanguageOverride("");
    EXPECT_FALSE(app::hasSystemLanguageOverride());
    EXPECT_EQ(app::systemLanguage(), "de");

    log::Capture capture;
    app::setSystemLanguageOverride("klingon!");
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "\"klingon!\" names no language"));
    // A bad override still counts as one: the answer is the default "en", not the "de" that LANG
    // would give. Clearing it brings LANG back.
    EXPECT_EQ(app::systemLanguage(), "en");
    app::clearSystemLanguageOverride();
    EXPECT_EQ(app::systemLanguage(), "de");
}

TEST_F(SdlLanguage, WhileSdlRunsItsPreferredLocaleDecides) {
    // LC_ALL=C makes the POSIX answer English; SDL reads LANG and says Turkish.
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "tr_TR.UTF-8", 1);
    EXPECT_EQ(app::systemLanguage(), "en") << "SDL is not running yet";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_EQ(app::systemLanguage(), "tr");
    app::setSystemLanguageOverride("de_DE");
    EXPECT_EQ(app::systemLanguage(), "de") << "--lang comes first";
    app::clearSystemLanguageOverride();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // With the subsystem closed and the override gone, LC_ALL=C decides again, so SDL's answer
    // must not be remembered.
    EXPECT_EQ(app::systemLanguage(), "en");
}

TEST_F(SdlLanguage, WhenSdlKnowsNoLanguageThePosixVariablesStillCount) {
    setenv("LC_ALL", "tr_TR.UTF-8", 1);  // SDL ignores LC_ALL; with LANG unset it knows nothing
    // Left running at the end of the test; the fixture's destructor closes it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_EQ(app::systemLanguage(), "tr");
}
