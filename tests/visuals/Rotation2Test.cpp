// The stepping rotation: its step, start and stop rules.
#include "platform/core/Engine.h"
#include "visuals/rotation2.h"

#include <gtest/gtest.h>

using namespace kz;

TEST(rotation2, StepsByItsAnglesUntilStoppedAndOnlyClickOnRestarts) {
    Engine engine;
    GameObject& go = engine.world().create("Turntable");
    auto* r = go.addComponent<rotation2>();
    r->yRotation = 2;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);  // longer than the 0.0167 s step: one step a frame
    };
    frames(1);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 2, 1e-3) << "the first step comes at once";
    frames(9);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 20, 1e-3);
    r->clickOff();
    frames(5);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 20, 1e-3);
    r->clickOn();
    r->clickOn();  // twice: still one step per call
    frames(5);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 30, 1e-3);
    r->setEnabled(false);
    r->setEnabled(true);
    frames(5);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 30, 1e-3) << "re-enabling does not restart it";
}
