// Angles of the drawing library's geometry.
#pragma once

#include <cmath>

namespace host {

inline constexpr double kTwoPi = 2 * M_PI;

/// An angle brought into [0, 2 pi).
inline double normAngle(double x) {
    x = std::fmod(x, kTwoPi);
    return x < 0 ? x + kTwoPi : x;
}

}  // namespace host
