// Quitting, the development-build flag, the quality level and opening web pages. No browser is
// ever started here: every test runs with a launcher that only records.
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/QualitySettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kz;

namespace {

// Checks the static Application functions with a recording launcher in place of the browser. The
// constructor installs it, so openURL ends in the opened list and returns what launcherWorks says.
// Launcher, quality level and development flag are process-wide, so the destructor puts them back
// for later tests; the launcher captures this fixture and must not outlive it.
class App : public ::testing::Test {
protected:
    std::vector<std::string> opened;
    bool launcherWorks = true;

    App() {
        Application::setUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return launcherWorks;
        });
    }
    ~App() override {
        // Whatever runs after this test in the same process must not start a browser either.
        Application::setUrlLauncher([](const std::string& url) {
            ADD_FAILURE() << "a browser would have been started for " << url;
            return false;
        });
        QualitySettings::reset();
        Application::setDevelopmentBuild(false);
    }
};

}  // namespace

// Quit is called before, during and after an engine's life. The inner block ends that life, so the
// last call would reach a dead object if the engine did not sign off when destroyed.
TEST_F(App, QuitAsksTheRunningEngineToStopAndIsHarmlessWithoutOne) {
    Application::quit();  // no engine: nothing happens
    {
        Engine engine;
        EXPECT_FALSE(engine.quitRequested());
        Application::quit();
        EXPECT_TRUE(engine.quitRequested());
        engine.frame(1.0 / 60);
        EXPECT_TRUE(engine.quitRequested()) << "the request stays until the program ends the loop";
    }
    Application::quit();
}

TEST_F(App, DevelopmentBuildFlagIsWhatTheRunSaid) {
    EXPECT_FALSE(Application::isDevelopmentBuild());
    Application::setDevelopmentBuild(true);
    EXPECT_TRUE(Application::isDevelopmentBuild());
    Application::setDevelopmentBuild(false);
    EXPECT_FALSE(Application::isDevelopmentBuild());
}

TEST_F(App, OpenURLOpensOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool opens;
        const char* why;  // part of the refusal
    };
    // Schemes are matched without regard to case, and an accepted address reaches the launcher
    // unchanged, as the upper-case entry shows.
    const Case cases[] = {
        {"https://kozmik.example/store", true, ""},
        {"http://127.0.0.1:8080/a?b=c#d", true, ""},
        {"HTTPS://KOZMIK.EXAMPLE", true, ""},
        {"file:///etc/passwd", false, "only http and https"},
        {"javascript:alert(1)", false, "only http and https"},
        {"ftp://kozmik.example", false, "only http and https"},
        {"kozmik.example", false, "only http and https"},
        {"", false, "only http and https"},
        {"https://", false, "names no host"},
        {"http:///etc/passwd", false, "names no host"},
        {"https://kozmik.example/a b", false, "space or a control character"},
        {"https://kozmik.example/\n--x", false, "space or a control character"},
        {"https://kozmik.example/;$(reboot)", true, ""},  // one argument, no shell: harmless text
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison below proves that a refused address did not get
        // as far as the launcher.
        opened.clear();
        std::string why;
        EXPECT_EQ(Application::isOpenableURL(c.url, why), c.opens) << c.url;
        if (!c.opens) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.url << ": " << why;
        }
        EXPECT_EQ(Application::openURL(c.url), c.opens) << c.url;
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
    EXPECT_FALSE(Application::openURL("https://kozmik.example/" + std::string(5000, 'a'))) << "too long";
    launcherWorks = false;
    // The address itself is acceptable, so false can only come from the launcher's own result.
    EXPECT_FALSE(Application::openURL("https://kozmik.example")) << "nothing could be started";
}

TEST_F(App, QualityLevelIsThePlatformsList) {
    EXPECT_EQ(Application::qualityLevel(), QualitySettings::kDefaultLevel);
    EXPECT_EQ(Application::qualityLevelCount(), static_cast<int>(QualitySettings::levels().size()));
    Application::setQualityLevel(0);
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    // Compares addresses: current() must hand out the list's own entry, not a copy.
    EXPECT_EQ(&QualitySettings::current(), &QualitySettings::levels()[0]);
    // Three past the end must settle on the last index, count - 1.
    Application::setQualityLevel(Application::qualityLevelCount() + 3);
    EXPECT_EQ(Application::qualityLevel(), Application::qualityLevelCount() - 1) << "clamped to the list";
}
