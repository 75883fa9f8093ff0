// Fixture steps of the file tests that involve other programs:
//   dxf_fixture_tool write FILE        saves the sample drawing
//   dxf_fixture_tool read-ezdxf FILE   reads what ezdxf_check.py make wrote
//   dxf_fixture_tool resave IN OUT     opens IN and saves it as OUT
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "acdxf/dxf.h"
#include "sample_drawing.h"

using namespace host;

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    }
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-9 * std::max(1.0, std::fabs(a)); }

void readEzdxf(const std::string& path) {
    const auto d = readDxf(path);
    const auto& es = d->entities();
    check(es.size() == 7,
          "seven entities (the ellipse kept as it came), got " + std::to_string(es.size()));
    if (es.size() != 7) return;
    const auto* ellipse = geomIf<KeptGeom>(es[6].geom);
    check(ellipse && ellipse->kind == "ELLIPSE" && near(ellipse->real(11), 2) &&
              near(ellipse->real(40), 0.5),
          "ELLIPSE kept");
    const Layer* pipe = d->findLayer("PIPE");
    check(pipe && pipe->color == 1 && equalsNoCase(pipe->linetype, "DASHED"),
          "layer PIPE red, dashed");

    const auto* line = std::get_if<LineGeom>(&es[0].geom);
    check(
        line && line->b == Vec3{10, 5, 0} && es[0].layer == "PIPE" && es[0].color == kColorByLayer,
        "LINE");
    const auto* arc = std::get_if<ArcGeom>(&es[1].geom);
    check(arc && near(arc->radius, 2.5) && near(arc->startAngle, std::numbers::pi / 6) &&
              near(arc->endAngle, 2 * std::numbers::pi / 3) && es[1].color == 3,
          "ARC");
    const auto* circle = std::get_if<CircleGeom>(&es[2].geom);
    check(circle && near(circle->radius, 0.75) && circle->centre == Vec3{1, 2, 0}, "CIRCLE");
    const auto* text = geomIf<TextGeom>(es[3].geom);
    check(text && text->text == "管道 pipe" && near(text->rotation, std::numbers::pi / 2) &&
              near(text->height, 2.5),
          "TEXT with Chinese from \\U+ escapes: " + (text ? text->text : std::string("?")));
    const auto* poly = std::get_if<LwPolylineGeom>(&es[4].geom);
    check(poly && poly->closed && poly->vertices.size() == 3 && near(poly->constantWidth, 0.25) &&
              near(poly->vertices[0].bulge, 0.5),
          "LWPOLYLINE");
    const auto* hatch = geomIf<HatchGeom>(es[5].geom);
    check(hatch && hatch->solid && hatch->loops.size() == 1 && hatch->loops[0].size() == 4 &&
              es[5].color == 2,
          "HATCH with a polyline boundary");
    if (hatch && hatch->loops.size() == 1 && hatch->loops[0].size() == 4)
        check(std::holds_alternative<HatchArcEdge>(hatch->loops[0][1]),
              "bulged boundary segment is an arc");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "resave") {
        // Opens a file as the host does and saves it again.
        try {
            DxfReadNotes notes;
            const auto d = readDxf(argv[2], &notes);
            for (const auto& m : notes.messages()) std::printf("%s\n", m.c_str());
            writeDxf(*d, argv[3]);
            return 0;
        } catch (const DxfError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s write|read-ezdxf FILE | resave IN OUT\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], path = argv[2];
    try {
        if (mode == "write") {
            writeDxf(*kelda::test::sampleDrawing(), path);
            return 0;
        }
        if (mode == "read-ezdxf") {
            readEzdxf(path);
            std::printf("%s\n", failures ? "failed" : "passed");
            return failures ? 1 : 0;
        }
    } catch (const DxfError& e) {
        std::printf("FAIL: %s\n", e.what());
        return 1;
    }
    return 2;
}
