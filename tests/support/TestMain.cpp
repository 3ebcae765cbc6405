// The main of every test program: checks are fatal in tests (a fault stops the test where it
// happens, with its message), also in the game program the tests start.
#include "platform/core/Check.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("KOZMIK_CHECKS", "fatal", 1);
    kz::setChecksFatal(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
