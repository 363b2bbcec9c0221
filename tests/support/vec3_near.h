// Comparing three floats read from a file with values worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using Vec3 = std::array<float, 3>;

// Every component within tolerance; a failure shows both vectors.
inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
    }
    return ::testing::AssertionSuccess();
}
