// Curves as TRIM, EXTEND, BREAK, FILLET and OFFSET see them: lines, arcs,
// circles and light-weight polylines walked by one parameter, their
// pieces, and where they meet other entities.
//
// The parameter runs along a line from 0 at its start to 1 at its end;
// along an arc by the angle swept from its start (0 to the sweep); round a
// circle by its angle (0 to 2 pi, closed); along a polyline by segments
// (i + f on segment i, 0 to the number of segments; closed when the
// polyline is).
#pragma once

#include <optional>
#include <vector>

#include "acdrawing/drawing.h"
#include "acdrawing/entity_geom.h"

namespace host {

/// Whether the entity is a curve these functions take.
bool isCurve(const Entity& e);
/// The parameter at the curve's end, and whether it closes on itself.
double curveEnd(const Entity& e);
bool curveClosed(const Entity& e);
/// The point at parameter t.
Vec3 curvePoint(const Entity& e, double t);
/// The parameter of the curve's point nearest to p.
double curveParam(const Entity& e, const Vec3& p);
/// The part of the curve from parameter from to to (on a closed curve,
/// from may lie beyond to: the part runs through the start). A circle's
/// part is an arc, a closed polyline's an open one.
Geometry curvePart(const Entity& e, double from, double to);
/// The curve's length.
double curveLength(const Entity& e);

/// Where two entities' curves meet. With extendFirst, a line counts as
/// the whole straight line through it and an arc as its whole circle;
/// with extendSecond the same for the second entity.
std::vector<Vec3> intersections(const Entity& first, const Entity& second, bool extendFirst,
                                bool extendSecond);

/// Where the pieces meet (segments and arcs counted between their ends
/// unless told they are whole lines and circles).
void meetPieces(const Segment& s, bool sWhole, const Segment& t, bool tWhole,
                std::vector<Vec3>& out);
void meetPieces(const Segment& s, bool sWhole, const ArcPiece& a, bool aWhole,
                std::vector<Vec3>& out);
void meetPieces(const ArcPiece& a, bool aWhole, const ArcPiece& b, bool bWhole,
                std::vector<Vec3>& out);

/// Where two whole straight lines through a, b and c, d meet, or nullopt
/// when they are parallel.
std::optional<Vec3> lineMeet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

double pointDistance(const Vec3& a, const Vec3& b);
double normalAngle(double a);

}  // namespace host
