// Plane maps of whole entities: rotating, mirroring, scaling and moving
// one entity by an affine map, the way ROTATE, MIRROR, SCALE, STRETCH and
// EXPLODE change what they take.
#pragma once

#include "acdrawing/drawing.h"

namespace host {

/// x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(double dx, double dy);
    /// Rotation by angle (radians, anticlockwise) about base.
    static Affine rotation(const Vec3& base, double angle);
    /// Uniform scaling by factor about base.
    static Affine scaling(const Vec3& base, double factor);
    /// Reflection in the line through p and q (p != q).
    static Affine mirror(const Vec3& p, const Vec3& q);
    /// Scaling by sx, sy along the axes, then rotation, then moving to
    /// position: how an insert places its block's contents.
    static Affine placement(const Vec3& position, double sx, double sy, double rotation);

    /// This map after `first`: (this * first)(p) = this(first(p)).
    Affine after(const Affine& first) const;
    Vec3 apply(const Vec3& p) const {
        return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, p.z};
    }
    /// The linear part alone (for directions).
    Vec3 applyLinear(const Vec3& v) const { return {a * v.x + b * v.y, c * v.x + d * v.y, v.z}; }
    double determinant() const { return a * d - b * c; }
    bool reflects() const { return determinant() < 0; }
    /// Whether the map keeps shapes (a rotation, a reflection and one
    /// scale): circles stay circles.
    bool keepsShapes() const;
    /// The scale of lengths of a map that keeps shapes.
    double lengthScale() const;
    /// The angle the x axis turns through (radians).
    double turn() const;
};

/// How texts come out of a reflection: MIRRTEXT 0 keeps them reading left
/// to right, their box mirrored (the justification follows); 1 mirrors the
/// letters too (the text's backward and upside-down flags).
struct TransformOptions {
    bool mirrorText = false;
};

/// The entity mapped by m: every point, angle, radius, height, width and
/// scale follows. False (the entity as it was) when the map would change
/// what the entity's kind can hold (a circle stretched into an ellipse) or
/// the kind is one kept as group codes that the host does not know how to
/// map, or a number of the result would not be finite (a scale or an offset
/// too large for a double); moves of the kinds it knows succeed otherwise.
bool transformEntity(Entity& e, const Affine& m, const TransformOptions& options = {});

/// The same for the geometry alone.
bool transformGeometry(Geometry& g, const Affine& m, const TransformOptions& options = {});

/// A text mapped by m (a shape-keeping map), kept readable.
void transformText(TextGeom& t, const Affine& m, const TransformOptions& options = {});

/// An entity kept as group codes mapped by m; false for kinds the host
/// cannot map (they keep their codes). MTEXT, ELLIPSE, POINT, SOLID and
/// the kinds whose codes are all points are mapped.
bool transformKept(KeptGeom& k, const Affine& m);

}  // namespace host
