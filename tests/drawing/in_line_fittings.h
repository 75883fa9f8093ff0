// The dimension row the valve and strainer tests draw with, and the route
// settings they run under.
#pragma once

#include "fitting_host.h"

namespace in_line_fittings {

// Half the pipe diameter, flange diameter, flange length, ring thickness,
// half the hub diameter and the face-to-face length of the fitting.
constexpr double kHalfPipe = 50, kFlangeDia = 200, kFlangeLen = 80, kRing = 20, kHubHalf = 60,
                 kFaceToFace = 300;
constexpr double kScale = 10;
constexpr testing_support::RouteSettings kSettings{.scale = kScale};

}  // namespace in_line_fittings
