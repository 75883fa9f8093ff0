// Plane geometry of single entities: bounding boxes, distances, moving,
// and the boxes and windows selection works with.
#pragma once

#include <array>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    bool valid() const { return minX <= maxX && minY <= maxY; }
    void add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool contains(const Box& b) const {
        return b.minX >= minX && b.maxX <= maxX && b.minY >= minY && b.maxY <= maxY;
    }
    bool meets(const Box& b) const {
        return b.minX <= maxX && b.maxX >= minX && b.minY <= maxY && b.maxY >= minY;
    }
};

/// The box around an entity. An insert counts as its insertion point and a
/// text as a square around its start point as wide as the text is long.
Box entityBox(const Entity& e);

/// Shortest distance from p to the entity's curve (hatches: never near).
double entityDistance(const Entity& e, const Vec3& p);

/// Moves the entity by (dx, dy).
void translateEntity(Entity& e, double dx, double dy);

/// Whether the entity touches the box (its curve crosses or lies in it).
bool entityTouchesBox(const Entity& e, const Box& box);

/// True when angle a (radians) lies on the anticlockwise arc from start to end.
bool angleOnArc(double a, double start, double end);

/// Straight pieces and arcs an entity is made of, for snapping.
struct Segment {
    Vec3 a, b;
};
struct ArcPiece {
    Vec3 centre;
    double radius = 0;
    double start = 0, end = 0;  // radians, anticlockwise
    bool full = false;          // a whole circle
};
void entityPieces(const Entity& e, std::vector<Segment>& segments, std::vector<ArcPiece>& arcs);

/// The corners of what an MTEXT covers (all its lines as wrapped, its
/// width), anticlockwise in its own direction from the top left: the
/// outline picks, windows and snaps find it by.
std::array<Vec3, 4> mtextCorners(const KeptGeom& mtext);
/// Whether p lies within that outline (a pick anywhere on the text).
bool insideMtext(const KeptGeom& mtext, const Vec3& p);
/// The corners of what a TEXT's letters cover, from the top left of its
/// first letter anticlockwise (baseline to capital height, its width
/// estimated from its height): where a pick finds it and how it is shown
/// chosen.
std::array<Vec3, 4> textCorners(const TextGeom& text);
/// Whether p lies on that outline's inside (a pick anywhere on the letters).
bool insideText(const TextGeom& text, const Vec3& p);

}  // namespace host
