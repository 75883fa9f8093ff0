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
#include "sheet/sheet_frames.h"

namespace {

using kelda::frames::Sheet;
using namespace kelda::frames;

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
    const double right = s.width - s.margin, bottom = BlockBottom(s);
    rect(*d, kBinding, bottom, right, s.height - s.margin);
    const double x0 = BlockLeft(s), y1 = bottom + kBlockHeight;
    rect(*d, x0, bottom, right, y1);
    const double inner = x0 + kColumnEdges[4];
    for (int row = 1; row < 4; ++row) {
        const double y = bottom + kRowHeight * row;
        d->addEntity(host::LineGeom{{x0, y, 0}, {inner, y, 0}});
    }
    for (int c = 1; c < 5; ++c) {
        const double x = x0 + kColumnEdges[c];
        d->addEntity(host::LineGeom{{x, bottom, 0}, {x, y1, 0}});
    }
    // The names down the left column, the sheet's data in the third; the
    // title in the middle of the right part.
    for (int i = 0; i < 4; ++i) {
        const double y = bottom + kRowHeight * (i + 0.5);
        text(*d, x0 + (kColumnEdges[0] + kColumnEdges[1]) / 2, y, kCellTextHeight, kPeople[i]);
        text(*d, x0 + (kColumnEdges[2] + kColumnEdges[3]) / 2, y, kCellTextHeight, kSheetData[i]);
    }
    text(*d, (inner + right) / 2, bottom + kBlockHeight / 2, kTitleTextHeight, kTitle);
    host::writeDxf(*d, (folder / (std::string(s.name) + ".dxf")).string());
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
