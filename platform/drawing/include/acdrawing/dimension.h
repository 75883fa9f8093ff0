// Dimensions as the drawing keeps them: a DIMENSION entity with its
// definition points, its measurement and its style, and the anonymous *D
// block of lines, arrowheads and text that shows it. Commands make them
// here; editing commands regenerate them when their points change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "acdrawing/entity_transform.h"

namespace host {

/// The sizes of a dimension style, in paper millimetres before DIMSCALE.
struct DimStyle {
    std::string name = "Standard";
    double txt = 2.5;    // DIMTXT text height
    double asz = 2.5;    // DIMASZ arrowhead length
    double exo = 0.625;  // DIMEXO extension line offset from the origin
    double exe = 1.25;   // DIMEXE extension beyond the dimension line
    double gap = 0.625;  // DIMGAP text gap above the dimension line
    double dli = 3.75;   // DIMDLI baseline spacing
    double scale = 1.0;  // DIMSCALE
    int dec = 0;         // DIMDEC decimals of the measurement
};

/// The dimension variables: name, DXF group code in a style record and in
/// its overrides, and whether it is a whole number.
struct DimVar {
    const char* name;
    int code;
    bool integer;
};
const std::vector<DimVar>& dimVariables();
double dimValue(const DimStyle& s, const std::string& name);
void setDimValue(DimStyle& s, const std::string& name, double v);

/// The style named in the DIMSTYLE table (the host's metric defaults for
/// Standard or a name the table lacks).
DimStyle namedDimStyle(const Drawing& d, const std::string& name);
/// The values in force: the current style (DIMSTYLE) with the drawing's
/// DIM* variables over it.
DimStyle currentDimStyle(const Drawing& d);
/// The pairs of a DIMSTYLE table record of the style (after its handles).
std::vector<DxfPair> dimStyleRecordPairs(const DimStyle& s);
/// Saves s under its name in the DIMSTYLE table (a kept record), replacing
/// one of that name.
void saveDimStyle(Drawing& d, const DimStyle& s);
/// The names of the drawing's dimension styles, Standard first.
std::vector<std::string> dimStyleNames(const Drawing& d);

/// The kinds of DXF dimension (group 70, the low bits).
enum class DimKind : int {
    Rotated = 0,  // linear: horizontal, vertical or at an angle
    Aligned = 1,  // parallel to its two origins
    Angular = 2,  // between two lines
    Diameter = 3,
    Radius = 4,
    Angular3 = 5,  // vertex and two points
};

/// A dimension's definition, as DXF gives its points for each kind:
/// linear 13, 14 origins and 10 on the dimension line by the second;
/// radius 10 centre, 15 on the curve; diameter 15 and 10 opposite on the
/// curve; two lines 13-14 and 15-10 with 16 on the arc; three points 15
/// vertex, 13, 14 on the sides and 10 on the arc. 11 is the middle of the
/// text; 40 the leader length of radius and diameter.
struct DimensionDef {
    DimKind kind = DimKind::Rotated;
    Vec3 p10, p11, p13, p14, p15, p16;
    double angle = 0.0;                 // rotated: direction of the dimension line, radians
    double leader = 0.0;                // radius, diameter: from 15 to where the text stands
    std::string text;                   // typed text ("<>" for the value); empty: the value
    std::optional<double> textAngle{};  // the text's own angle (53), radians
    DimStyle style;
    std::string block;
};

/// Linear: origins a and b, the dimension line through loc in the
/// direction angle (radians); aligned: parallel to a-b.
DimensionDef linearDimension(const Vec3& a, const Vec3& b, const Vec3& loc, double angle);
DimensionDef alignedDimension(const Vec3& a, const Vec3& b, const Vec3& loc);
/// Radius or diameter of the circle (centre, radius) towards loc.
DimensionDef radialDimension(const Vec3& centre, double radius, const Vec3& loc, bool diameter);
/// The angle at vertex from the side through p1 to that through p2,
/// anticlockwise, on the side where loc is (the two swap when loc is
/// outside that sweep).
DimensionDef angularDimension3(const Vec3& vertex, const Vec3& p1, const Vec3& p2, const Vec3& loc);
/// The angle between two lines (each by its ends) in the quarter where loc
/// is; nullopt when the lines are parallel.
std::optional<DimensionDef> angularDimension2(const LineGeom& first, const LineGeom& second,
                                              const Vec3& loc);

/// What the dimension measures: a length, or an angle in degrees.
double dimMeasurement(const DimensionDef& d);
/// The text it shows: the measurement in the style's decimals (R before a
/// radius, %%c before a diameter, %%d after an angle), or the typed text
/// with <> for that value.
std::string dimText(const DimensionDef& d);

/// The block that shows it (lines, closed filled arrowheads, text), the
/// sizes the style's times its DIMSCALE; sets the text's middle (11).
Block dimensionBlock(DimensionDef& d);

/// The DIMENSION's group codes, and its style as overrides in extended data
/// under ACAD (DSTYLE), as other programs read them.
KeptGeom dimensionGeom(const DimensionDef& d);
std::vector<DxfPair> dimStyleXdata(const DimStyle& s);

/// The style of a dimension or leader: the one it names (3) with the
/// overrides of its extended data.
DimStyle entityDimStyle(const Drawing& drawing, const Entity& e);

/// Reads the definition back from a DIMENSION the drawing holds (made here
/// or read from a file); nullopt for another entity or a kind not handled
/// (ordinate).
std::optional<DimensionDef> readDimension(const Drawing& drawing, const Entity& e);

/// A name *Dn no block of the drawing has.
std::string freshDimensionBlockName(const Drawing& d);

/// Adds the dimension (its block and the entity, on the current layer in
/// the current colour); returns the entity's handle, 0 when a number is
/// not finite (nothing is added).
std::uint64_t addDimension(Drawing& d, DimensionDef def);

/// After its points changed (moving, copying, rotating, ...): the
/// dimension's text middle and block are made again from them. ownBlock
/// gives it a block of its own (a copy). False when the entity is no
/// dimension this can regenerate.
bool regenerateDimension(Drawing& d, Entity& e, bool ownBlock);

/// A DIMENSION's definition points mapped by m (a map that keeps shapes):
/// its direction (50) turns with it and its leader length (40) scales; a
/// reflection swaps the sides of an angle, which is measured anticlockwise.
/// False for a map that does not keep shapes.
bool transformDimension(KeptGeom& g, const Affine& m);
/// The definition points of a DIMENSION (those STRETCH looks at).
std::vector<Vec3> dimensionPoints(const KeptGeom& g);
/// STRETCH: the definition points for which inside() holds move by dx, dy.
void stretchDimension(KeptGeom& g, const std::function<bool(const Vec3&)>& inside, double dx,
                      double dy);

/// Formats a number for a group code value (shortest text that reads back).
std::string dxfNumber(double v);

}  // namespace host
