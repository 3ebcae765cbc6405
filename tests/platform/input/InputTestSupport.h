#pragma once
// Shared pieces of the input tests: a fixture that starts from nothing pressed with settings
// given as text, frames stepped by hand, and the error lines the platform log received.
#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kztest {

struct InputFixture : ::testing::Test {
    std::vector<std::string> errors;
    int sink = -1;

    InputFixture() {
        kz::Input::reset();
        sink = kz::log::addSink([this](const kz::LogLine& l) {
            if (l.level == kz::LogLevel::Error) errors.push_back(l.text);
        });
    }
    ~InputFixture() override {
        kz::log::removeSink(sink);
        kz::Input::reset();
        kz::Input::resetBindings();
    }

    void use(const std::string& settings) {
        kz::InputBindings b;
        std::string error;
        ASSERT_TRUE(kz::parseInputBindings(settings, b, error)) << error;
        kz::Input::setBindings(std::move(b));
    }

    // One input frame of dt seconds: the poll starts, then the sources feed it.
    void frame(float dt = 0.1f, const std::function<void()>& feed = {}) {
        kz::Input::newFrame(dt);
        if (feed) feed();
    }
};

}  // namespace kztest
