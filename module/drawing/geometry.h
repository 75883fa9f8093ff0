// Small steps every drawing operation takes: polar points, the direction
// test, a single LINE command and a point prompt that insists.
#pragma once

#include <cmath>

#include "acad/ads.h"

namespace kelda {

/// The point at distance from p in direction angle (the host's polar).
inline ads_point Polar(const ads_point& p, double angle, double distance) {
    ads_point out;
    acutPolar(p, angle, distance, out);
    return out;
}

/// Two directions differ by 0.01 radian or more, compared as plain numbers
/// (no wrap-around at 2 pi).
inline bool OffRun(double a, double b) { return std::abs(std::trunc(100 * a - 100 * b)) >= 1; }

/// Two directions count as the same when they differ by less than 0.02
/// radian, compared as plain numbers.
inline bool SameDirection(double a, double b) {
    return std::abs(std::trunc(100.0 * a - 100.0 * b)) <= 1;
}

/// "LINE", from, to, "": one line on the current layer in the current colour.
inline void Line(const ads_point& from, const ads_point& to) {
    acedCommand({"LINE", from, to, ""});
}

/// Asks for a point until one is given. An Esc, or a host that cannot give
/// input at all, ends with false; Enter and the like ask again.
inline bool AskPoint(const ads_point* base, const char* prompt, ads_point& result) {
    for (;;) {
        const int rc = acedGetPoint(base, prompt, result);
        if (rc == RTNORM) return true;
        if (rc != RTNONE && rc != RTKWORD) return false;
    }
}

}  // namespace kelda
