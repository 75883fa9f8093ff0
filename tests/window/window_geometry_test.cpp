// FILLET, PLINE's arc options and MIRROR with MIRRTEXT 1 in the window:
// objects picked by clicks, options typed, the results as a script gives
// them and drawn as they are.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "window_run.h"

namespace {

using namespace window_testing;

TEST(Window, FilletArcsPolylineArcsAndMirroredLetters) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    // A line through a half circle of radius 10 about (40,20), a text.
    for (const char* line : {"LINE", "20,20", "70,20", "", "ARC", "50,20", "40,30", "30,20", "TEXT",
                             "80,40", "5", "0", "Kelda", "MIRRTEXT", "1"})
        w.step([&w, line] {
            if (std::string(line) == "LINE") w.view().setView(60, 35, 6.0);
            w.type(line);
        });
    // The fillet of radius 2 picked on the line outside the circle and on
    // the arc above it.
    w.step([&] { w.type("FILLET"); });
    w.step([&] { w.type("R"); });
    w.step([&] { w.type("2"); });
    w.step([&] { w.clickAt(65, 20); });
    w.step([&] { w.clickAt(40 + 10 * std::cos(M_PI / 4), 20 + 10 * std::sin(M_PI / 4)); });
    // A polyline's arc about a centre through an included angle.
    for (const char* line : {"PLINE", "10,50", "A", "CE", "0,50", "A", "90", ""})
        w.step([&w, line] { w.type(line); });
    // The text mirrored across a vertical line with its letters.
    w.step([&] { w.type("MIRROR"); });
    w.step([&] { w.clickAt(80, 40); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("100,0"); });
    w.step([&] { w.type("100,10"); });
    w.step([&] { w.type(""); });
    // Looked at with the mirrored text in view, while LINE waits.
    w.step([&] { w.type("LINE"); });
    w.step([&] {
        w.view().setView(75, 35, 5.0);
        w.view().grab().save(
            QString::fromStdString((screenshotDir() / "modify-geometry.png").string()));
        QTest::keyClick(&w.view(), Qt::Key_Escape);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    const host::Drawing& d = w.session().host().drawing();
    // Outside the circle: the fillet's centre 2 above the line and 12 from
    // the circle's centre.
    const double cx = 40 + std::sqrt(144.0 - 4.0);
    bool fillet = false, mirrored = false, pline = false;
    for (const auto& e : d.entities()) {
        if (const auto* a = host::geomIf<host::ArcGeom>(e.geom); a && a->radius == 2) {
            fillet = std::fabs(a->centre.x - cx) < 1e-9 && std::fabs(a->centre.y - 22) < 1e-9;
        } else if (const auto* l = host::geomIf<host::LineGeom>(e.geom)) {
            EXPECT_NEAR(std::min(l->a.x, l->b.x), cx, 1e-9) << t;  // trimmed to the fillet
        } else if (const auto* tx = host::geomIf<host::TextGeom>(e.geom);
                   tx && tx->generation == host::TextGeom::kBackward) {
            mirrored = std::fabs(tx->position.x - 120) < 1e-9;
        } else if (const auto* p = host::geomIf<host::LwPolylineGeom>(e.geom)) {
            pline = p->vertices.size() == 2 && std::fabs(p->vertices[1].x) < 1e-9 &&
                    std::fabs(p->vertices[1].y - 60) < 1e-9 &&
                    std::fabs(p->vertices[0].bulge - std::tan(M_PI / 8)) < 1e-12;
        }
    }
    EXPECT_TRUE(fillet) << t;
    EXPECT_TRUE(mirrored) << t;
    EXPECT_TRUE(pline) << t;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
