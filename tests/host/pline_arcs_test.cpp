// PLINE's arc options and RECTANG's remembered modes: end points and
// bulges worked out from what each option means (a bulge is the tangent
// of a quarter of the arc's sweep, positive anticlockwise).
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::LwPolylineGeom;

namespace {

struct Vertex {
    double x, y, bulge;
};

LwPolylineGeom onePolyline(host::Drawing& d) {
    const auto ps = all<LwPolylineGeom>(d);
    EXPECT_EQ(ps.size(), 1u);
    return ps.empty() ? LwPolylineGeom{} : ps[0];
}

void expectVertices(const LwPolylineGeom& p, const std::vector<Vertex>& want, const char* what) {
    ASSERT_EQ(p.vertices.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(Near(P(p.vertices[i].x, p.vertices[i].y), P(want[i].x, want[i].y)))
            << what << " vertex " << i;
        EXPECT_NEAR(p.vertices[i].bulge, want[i].bulge, 1e-12) << what << " vertex " << i;
    }
}

TEST(PlineArcs, EachOptionGivesTheArcItMeans) {
    const double q90 = std::tan(deg(90) / 4);
    const double r2 = std::sqrt(2.0);
    struct Case {
        const char* what;
        const char* script;
        std::vector<Vertex> vertices;
        bool closed = false;
    };
    const std::vector<Case> cases = {
        {"CEnter then Angle: 90 degrees about the origin from (10,0) ends at (0,10)",
         "10,0\nA\nCE\n0,0\nA\n90\n\n",
         {{10, 0, q90}, {0, 10, 0}}},
        {"CEnter then an end point: anticlockwise to the ray through it",
         "10,0\nA\nCE\n0,0\n-5,0\n\n",
         {{10, 0, std::tan(deg(180) / 4)}, {-10, 0, 0}}},
        {"CEnter then Length: a chord of the radius sweeps 60 degrees",
         "10,0\nA\nCE\n0,0\nL\n10\n\n",
         {{10, 0, std::tan(deg(60) / 4)}, {5, 10 * std::sin(deg(60)), 0}}},
        {"Angle then an end point", "0,0\nA\nA\n90\n10,0\n\n", {{0, 0, q90}, {10, 0, 0}}},
        {"a negative angle turns clockwise",
         "0,0\nA\nA\n-90\n10,0\n\n",
         {{0, 0, -q90}, {10, 0, 0}}},
        {"Angle then CEnter", "10,0\nA\nA\n-90\nCE\n0,0\n\n", {{10, 0, -q90}, {0, -10, 0}}},
        // Leaving along X with a radius of 10, a quarter turn left ends
        // 10 on and 10 up; the chord runs at 45 degrees unless told.
        {"Angle then Radius, the chord's direction by default",
         "0,0\nA\nA\n90\nR\n10\n\n\n",
         {{0, 0, q90}, {10, 10, 0}}},
        {"Angle then Radius and the chord's direction",
         "0,0\nA\nA\n90\nR\n10\n90\n\n",
         {{0, 0, q90}, {0, 10 * r2, 0}}},
        {"Radius then an end point a diameter away: a half circle",
         "0,0\nA\nR\n5\n0,10\n\n",
         {{0, 0, 1}, {0, 10, 0}}},
        {"Radius then an end point a radius away: 60 degrees",
         "0,0\nA\nR\n10\n10,0\n\n",
         {{0, 0, std::tan(deg(60) / 4)}, {10, 0, 0}}},
        {"Radius then Angle", "0,0\nA\nR\n10\nA\n90\n\n\n", {{0, 0, q90}, {10, 10, 0}}},
        {"Direction straight up, then an end point to the right: a clockwise half circle",
         "0,0\nA\nD\n90\n10,0\n\n",
         {{0, 0, -1}, {10, 0, 0}}},
        {"Direction by a point", "0,0\nA\nD\n0,5\n10,0\n\n", {{0, 0, -1}, {10, 0, 0}}},
        {"Second pt: through three points", "0,0\nA\nS\n5,5\n10,0\n\n", {{0, 0, -1}, {10, 0, 0}}},
        {"Line goes back to straight segments",
         "0,0\nA\nCE\n0,5\nA\n180\nL\n5,10\n\n",
         {{0, 0, 1}, {0, 10, 0}, {5, 10, 0}}},
        // Leaving (10,10) upwards for (0,0): the chord at 225 degrees is
        // turned 135 from the tangent, half the sweep.
        {"Close with an arc tangent to the last segment",
         "0,0\n10,0\n10,10\nA\nCL\n",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, std::tan(deg(270) / 4)}},
         true},
        {"an arc option then a tangent arc on from it",
         "10,0\nA\nCE\n0,0\nA\n90\n-10,0\n\n",
         {{10, 0, q90}, {0, 10, q90}, {-10, 0, 0}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("PLINE\n") + c.script);
        const auto p = onePolyline(r.d());
        EXPECT_EQ(p.closed, c.closed) << c.what;
        expectVertices(p, c.vertices, c.what);
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

TEST(PlineArcs, ThePromptAndRefusals) {
    Session r("PLINE\n0,0\nA\nR\n2\n10,0\nCE\n0,0\nL\n\n");
    EXPECT_NE(r.h.transcript().find("Specify end point of arc or "
                                    "[Angle/CEnter/Close/Direction/Halfwidth/Line/Radius/"
                                    "Second pt/Undo/Width]:"),
              std::string::npos);
    EXPECT_NE(r.h.transcript().find("The radius is too small for the end point."),
              std::string::npos)
        << r.h.transcript();
    // The centre at the start point is refused; nothing was drawn.
    EXPECT_NE(r.h.transcript().find("The centre is the start point."), std::string::npos);
    EXPECT_TRUE(all<LwPolylineGeom>(r.d()).empty());
}

TEST(PlineArcs, UndoAndRedo) {
    const std::string pline = "PLINE\n10,0\nA\nCE\n0,0\nA\n90\n\n";
    Session undone(pline + "U\n");
    EXPECT_TRUE(undone.d().entities().empty());
    Session redone(pline + "U\nREDO\n");
    expectVertices(onePolyline(redone.d()), {{10, 0, std::tan(deg(90) / 4)}, {0, 10, 0}}, "redone");
}

TEST(Rectang, ModesStayForTheNextRectangleUntilGivenZero) {
    const double round = std::tan(M_PI / 8);
    Session r(
        "RECTANG\nF\n1\n0,0\n10,5\n"
        "RECTANG\n20,0\n30,5\n"
        "RECTANG\nF\n0\nW\n0.5\n40,0\n50,5\n"
        "RECTANG\n60,0\n70,5\n");
    const auto ps = all<LwPolylineGeom>(r.d());
    ASSERT_EQ(ps.size(), 4u) << r.h.transcript();
    // The second is rounded as the first was, without being asked.
    expectVertices(ps[1],
                   {{20, 1, round},
                    {21, 0, 0},
                    {29, 0, round},
                    {30, 1, 0},
                    {30, 4, round},
                    {29, 5, 0},
                    {21, 5, round},
                    {20, 4, 0}},
                   "second");
    // Fillet 0 turned the rounding off; the width stays on.
    expectVertices(ps[3], {{60, 0, 0}, {70, 0, 0}, {70, 5, 0}, {60, 5, 0}}, "fourth");
    EXPECT_DOUBLE_EQ(ps[3].constantWidth, 0.5);
    const std::string& t = r.h.transcript();
    EXPECT_NE(t.find("Current rectangle modes: Fillet=1.0000"), std::string::npos) << t;
    EXPECT_NE(t.find("Current rectangle modes: Width=0.5000"), std::string::npos) << t;
    EXPECT_EQ(r.d().undoSteps(), 4u);
}

}  // namespace
