// Writes the sheet frames a0.dxf to a4.dxf that the new-drawing command
// inserts: trimmed sheet edge, drawing border with a binding margin, and a
// title block, drawn at 1:1 in millimetres.
//
//   make_frames OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "acdrawing/drawing.h"
#include "acdxf/dxf.h"

namespace {

struct Sheet {
    const char* file;
    double width, height;  // trimmed size
    double margin;         // border margin on the three free sides
};

// Sizes after ISO 216; A4 stands upright, the others lie across.
constexpr Sheet kSheets[] = {
    {"a0.dxf", 1189, 841, 10}, {"a1.dxf", 841, 594, 10}, {"a2.dxf", 594, 420, 10},
    {"a3.dxf", 420, 297, 5},   {"a4.dxf", 210, 297, 5},
};
constexpr double kBinding = 25;  // margin on the binding side (left)

void rect(host::Drawing& d, double x0, double y0, double x1, double y1) {
    d.addEntity(host::LineGeom{{x0, y0, 0}, {x1, y0, 0}});
    d.addEntity(host::LineGeom{{x1, y0, 0}, {x1, y1, 0}});
    d.addEntity(host::LineGeom{{x1, y1, 0}, {x0, y1, 0}});
    d.addEntity(host::LineGeom{{x0, y1, 0}, {x0, y0, 0}});
}

/// A text centred on (x, y) both ways, so that it sits in the middle of its
/// cell whatever its font.
void text(host::Drawing& d, double x, double y, double h, const std::string& t) {
    host::TextGeom g;
    g.position = {x, y, 0};
    g.alignPoint = g.position;
    g.hAlign = 1;  // centre
    g.vAlign = 2;  // middle
    g.height = h;
    g.text = t;
    d.addEntity(std::move(g));
}

void writeSheet(const Sheet& s, const std::filesystem::path& folder) {
    auto d = host::Drawing::createDefault();
    d->addLayer("FRAME").color = 7;
    d->setCurrentLayer("FRAME");
    rect(*d, 0, 0, s.width, s.height);
    const double right = s.width - s.margin, bottom = s.margin;
    rect(*d, kBinding, bottom, right, s.height - s.margin);
    // Title block, 180 x 40, in the lower right corner of the border.
    const double x0 = right - 180, y1 = bottom + 40;
    rect(*d, x0, bottom, right, y1);
    for (double y : {bottom + 10, bottom + 20, bottom + 30})
        d->addEntity(host::LineGeom{{x0, y, 0}, {x0 + 100, y, 0}});
    for (double x : {x0 + 20, x0 + 60, x0 + 80, x0 + 100})
        d->addEntity(host::LineGeom{{x, bottom, 0}, {x, y1, 0}});
    // Cells of 20 x 10: the names down the left column, the sheet's data in
    // the third; the title in the middle of the right part.
    const char* labels[] = {"审核", "校核", "设计", "制图"};
    const char* data[] = {"张次", "日期", "图号", "比例"};
    for (int i = 0; i < 4; ++i) {
        const double y = bottom + 5 + 10 * i;
        text(*d, x0 + 10, y, 3.5, labels[i]);
        text(*d, x0 + 70, y, 3.5, data[i]);
    }
    text(*d, x0 + 140, bottom + 20, 7, "工艺管道图");
    host::writeDxf(*d, (folder / s.file).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_frames OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        for (const auto& s : kSheets) writeSheet(s, folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_frames: %s\n", e.what());
        return 1;
    }
    return 0;
}
