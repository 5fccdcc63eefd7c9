#pragma once
// For tests that need a part of the build a developer's tree may lack (the runner program,
// the art generator, a screen): without it they skip, except under CI (the environment
// variable CI set), where everything is built and a missing part fails the test.

#include <gtest/gtest.h>

#include <cstdlib>

inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

// Ends the test unless `present`: a failure under CI, a skip elsewhere. `what` names the
// missing part (anything a gtest message takes).
#define REQUIRE_BUILT(present, what)                                                               \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (underCi()) FAIL() << what << " (CI builds everything)";                            \
            GTEST_SKIP() << what;                                                                  \
        }                                                                                          \
    } while (0)
