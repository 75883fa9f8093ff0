// A pipe leg's length as its lines now stand. A leg is drawn as one line
// (single line) or as two walls with a centre line between them (double
// line); TRIM, BREAK, STRETCH, SCALE and grips change those lines but leave
// them in the leg's group, so the length its record was drawn with may no
// longer be the pipe's.
#pragma once

#include <optional>
#include <vector>

#include "acad/ads.h"

namespace kelda {

/// One line of a leg as it is drawn now.
struct LegLine {
    bool centre = false;  // on the centre-line layer (double line)
    ads_point from, to;
};

/// Lengths (and distances between lines) closer than this are the same, in
/// drawing units (millimetres): far below what a drawing shows, far above
/// the rounding of coordinates read from a file.
inline constexpr double kLegTolerance = 1e-3;

/// The leg's length read from its lines: the stretches of one straight line
/// its pieces cover, summed (a broken leg's gap is no pipe). A double line
/// leg reads only while its centre line lies straight and both walls run
/// beside it, parallel, at one distance either side, over the very stretches
/// the centre line covers; a single line leg while its pieces lie on one
/// straight line. nullopt where the lines no longer read as a leg (one wall
/// trimmed and not the other, a line erased, a piece turned aside).
std::optional<double> LegLengthOfLines(int lineType, const std::vector<LegLine>& lines);

}  // namespace kelda
