// The annotation commands: line labels (guanhao), flow arrows (liuxiang),
// elevation marks (biaogao) and the title block (biaotilan), with the
// geometry they place, so that it can be checked apart from drawing.
#pragma once

#include <array>
#include <string>

#include "acad/ads.h"
#include "takeoff/items.h"

namespace kelda {

/// Sizes on paper, in millimetres (times N of a 1:N drawing).
inline constexpr double kNoteTextHeight = 3.5;  // labels, elevations
inline constexpr double kLabelClearance = 1.0;  // label to the pipe's outline
inline constexpr double kArrowLength = 5.0;     // flow arrowhead
inline constexpr double kArrowWidth = 1.8;
inline constexpr double kElevationTriangle = 3.0;  // height of the mark's triangle
inline constexpr double kElevationLeader = 20.0;   // its leader, from the left corner
inline constexpr double kElevationTextGap = 1.0;   // leader to text

/// A text placed by its bottom centre (TEXT justification BC).
struct TextPlacement {
    ads_point at;
    double rotation = 0.0;  // radians
    double height = 0.0;
};

/// "P-1001-DN100-150LB": line number, bore and class of the leg.
std::string LineLabelText(const std::string& lineNo, const ItemData& leg);
/// The longest label, in bytes (UTF-8): the label and its line number are
/// each one string of the DXF, which holds at most 255.
inline constexpr std::size_t kMostLabelBytes = 255;
/// The label of the centre line from-to with outline halfWidth from it, at 1:scale:
/// on the middle of the leg, parallel to it and reading from the left or
/// from below, clear of the outline on the side its letters stand up to.
TextPlacement LineLabelPlacement(const ads_point& from, const ads_point& to, double halfWidth,
                                 double scale);

/// The corners of a flow arrowhead on the centre line from-to, centred on
/// the point of the line nearest to at (kept on the leg), pointing toward
/// `to` when along, else toward `from`: tip, then the two base corners.
std::array<ads_point, 3> FlowArrowPoints(const ads_point& from, const ads_point& to,
                                         const ads_point& at, bool along, double scale);

/// "EL+3.500", "EL-0.600", "EL±0.000": metres to three decimals.
std::string ElevationText(double metres);

void LineLabelCommand();   // guanhao
void FlowArrowCommand();   // liuxiang
void ElevationCommand();   // biaogao
void TitleBlockCommand();  // biaotilan

}  // namespace kelda
