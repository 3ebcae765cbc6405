// The device language while SDL runs: SDL's preferred locales come before the POSIX variables,
// and the override still comes first.
#include "platform/app/SystemLanguage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace kz;

namespace {

class SdlLanguage : public ::testing::Test {
protected:
    SdlLanguage() {
        app::clearSystemLanguageOverride();
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(v);
    }
    ~SdlLanguage() override {
        if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_QuitSubSystem(SDL_INIT_EVENTS);
        app::clearSystemLanguageOverride();
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(v);
    }
};

}  // namespace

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
    EXPECT_EQ(app::systemLanguage(), "en");
}

TEST_F(SdlLanguage, WhenSdlKnowsNoLanguageThePosixVariablesStillCount) {
    setenv("LC_ALL", "tr_TR.UTF-8", 1);  // SDL ignores LC_ALL; with LANG unset it knows nothing
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_EQ(app::systemLanguage(), "tr");
}
