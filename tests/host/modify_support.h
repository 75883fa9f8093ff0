// Helpers of the modify command tests: fixtures made straight in the
// drawing and comparisons of geometry within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "test_support.h"

namespace modify_test {

inline constexpr double kTol = 1e-9;

inline host::Vec3 P(double x, double y) { return {x, y, 0}; }

inline ::testing::AssertionResult Near(const host::Vec3& got, const host::Vec3& want,
                                       double tol = 1e-7) {
    if (std::hypot(got.x - want.x, got.y - want.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

/// The same angle, whole turns apart.
inline ::testing::AssertionResult SameAngle(double got, double want, double tol = 1e-7) {
    const double d = std::remainder(got - want, 2 * M_PI);
    if (std::fabs(d) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got * 180 / M_PI << " degrees is not " << want * 180 / M_PI;
}

inline constexpr double deg(double d) { return d * M_PI / 180.0; }

/// Adds an entity on the given layer before a script runs.
inline std::uint64_t add(host::Drawing& d, host::Geometry g, const std::string& layer = "0") {
    host::Entity e;
    e.geom = std::move(g);
    e.layer = host::Name(layer);
    d.addLayer(layer);
    return d.addEntityRaw(std::move(e)).handle;
}

/// The entities of one kind, in drawing order.
template <class T>
std::vector<T> all(const host::Drawing& d) {
    std::vector<T> out;
    for (const auto& e : d.entities())
        if (const T* g = host::geomIf<T>(e.geom)) out.push_back(*g);
    return out;
}

inline const host::Entity* byHandle(host::Drawing& d, std::uint64_t h) { return d.findEntity(h); }

/// A group of the drawing's group dictionary holding these entities.
inline void makeGroup(host::Drawing& d, const std::vector<std::uint64_t>& members) {
    AcDbDictionary* groups = host::groupDictionary(d, true);
    auto* g = new AcDbGroup("item");
    for (auto m : members) g->append(AcDbObjectId(&d, m));
    g->setAnonymous();
    groups->setAtExisting(host::freshAnonymousName(*groups), d.addObject(g, groups->objectId()));
}

/// Runs script on a host whose drawing fill() has made first; the run
/// must not stop.
struct Session {
    testing_support::ScriptedHost h;
    template <class Fill>
    Session(const std::string& script, Fill fill) : h(script) {
        fill(h.drawing());
        h.host().run();
    }
    explicit Session(const std::string& script) : h(script) { h.host().run(); }
    host::Drawing& d() { return h.drawing(); }
};

}  // namespace modify_test
