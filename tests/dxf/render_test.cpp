// Pictures of drawings: colours, fills, widths, blocks and linetypes land
// where the drawing puts them.
#include "host/render.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;
using namespace host;

namespace {

constexpr double kPi = std::numbers::pi;

bool isColor(const QColor& c, int r, int g, int b, int tol = 40) {
    return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol &&
           std::abs(c.blue() - b) <= tol;
}
bool isWhite(const QColor& c) { return isColor(c, 255, 255, 255, 10); }

/// Thin lines cover a pixel row only partly when they fall between rows:
/// the colour counts if the pixel or one next to it has it.
struct Spot {
    const QImage* img;
    int x, y;
};
bool spotHas(const Spot& s, int r, int g, int b) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = s.x + dx, y = s.y + dy;
            if (x >= 0 && y >= 0 && x < s.img->width() && y < s.img->height() &&
                isColor(s.img->pixelColor(x, y), r, g, b, 100))
                return true;
        }
    return false;
}
std::string describe(const Spot& s) {
    const QColor c = s.img->pixelColor(s.x, s.y);
    return "pixel " + std::to_string(s.x) + "," + std::to_string(s.y) + " is " +
           std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue());
}

#define EXPECT_COLOR(spot, r, g, b) EXPECT_TRUE(spotHas(spot, r, g, b)) << describe(spot)
#define EXPECT_WHITE(spot) \
    EXPECT_TRUE(isWhite((spot).img->pixelColor((spot).x, (spot).y))) << describe(spot)

// Drawings in these tests span (0,0)-(100,100) thanks to a black frame, and
// are drawn into 201x201 pixels without margin: world (x, y) lands on pixel
// (x*2.01, (100-y)*2.01), and the centre (50,50) on the middle of pixel 100.
class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kelda-render-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        d_ = Drawing::createDefault();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void frame() {
        Entity e;
        e.color = 7;
        e.geom = LwPolylineGeom{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, true, 0};
        d_->addEntityRaw(e);
    }
    Entity& add(Geometry g, int color = 1, std::string layer = "0") {
        Entity e;
        e.color = color;
        e.layer = std::move(layer);
        e.geom = std::move(g);
        return d_->addEntityRaw(std::move(e));
    }
    QImage render() {
        const std::string p = (dir_ / "p.png").string();
        RenderOptions o;
        o.width = o.height = 201;
        o.marginFraction = 0;
        std::string error;
        EXPECT_TRUE(renderPng(*d_, p, o, &error)) << error;
        QImage img(QString::fromStdString(p));
        EXPECT_FALSE(img.isNull());
        return img.convertToFormat(QImage::Format_RGB32);
    }
    static int px(double world) { return static_cast<int>(world * 2.01); }
    static Spot at(const QImage& img, double x, double y) { return Spot{&img, px(x), px(100 - y)}; }

    fs::path dir_;
    std::unique_ptr<Drawing> d_;
};

TEST_F(Picture, ARedLineIsRedOnWhitePaper) {
    frame();
    add(LineGeom{{10, 50, 0}, {90, 50, 0}}, 1);
    const QImage img = render();
    EXPECT_COLOR(at(img, 50, 50), 255, 0, 0);
    EXPECT_COLOR(at(img, 20, 50), 255, 0, 0);
    EXPECT_WHITE(at(img, 50, 40));
    EXPECT_WHITE(at(img, 50, 60));
    EXPECT_WHITE(at(img, 95, 50));
}

TEST_F(Picture, ColoursResolveThroughTheLayerAndSevenIsBlack) {
    Layer& blue = d_->addLayer("BLUE");
    blue.color = 5;
    Layer& off = d_->addLayer("OFF");
    off.color = -1;
    frame();
    add(LineGeom{{10, 50, 0}, {90, 50, 0}}, kColorByLayer, "BLUE");
    add(LineGeom{{50, 10, 0}, {50, 40, 0}}, 7);
    add(LineGeom{{50, 60, 0}, {50, 90, 0}}, 1, "OFF");  // layer off: not plotted
    const QImage img = render();
    EXPECT_COLOR(at(img, 30, 50), 0, 0, 255);
    EXPECT_COLOR(at(img, 50, 25), 0, 0, 0);
    EXPECT_WHITE(at(img, 50, 75));
}

TEST_F(Picture, SolidHatchesAreFilledIncludingClockwiseArcEdges) {
    frame();
    HatchGeom square;
    square.loops.push_back(
        {HatchLineEdge{{10, 10, 0}, {30, 10, 0}}, HatchLineEdge{{30, 10, 0}, {30, 30, 0}},
         HatchLineEdge{{30, 30, 0}, {10, 30, 0}}, HatchLineEdge{{10, 30, 0}, {10, 10, 0}}});
    add(square, 3);
    HatchGeom half;  // clockwise from 180 to 0 degrees: the upper half
    half.loops.push_back(
        {HatchArcEdge{{50, 50, 0}, 20, kPi, 0, false}, HatchLineEdge{{70, 50, 0}, {30, 50, 0}}});
    add(half, 1);
    const QImage img = render();
    EXPECT_COLOR(at(img, 20, 20), 0, 255, 0);
    EXPECT_WHITE(at(img, 40, 20));
    EXPECT_COLOR(at(img, 50, 60), 255, 0, 0);
    EXPECT_WHITE(at(img, 50, 40));
}

TEST_F(Picture, DonutsAreRingsOrDots) {
    frame();
    // Centre line radius 20, width 6: a ring from 17 to 23.
    add(LwPolylineGeom{{{30, 50, 1}, {70, 50, 1}}, true, 6}, 5);
    // Centre line radius 5, width 10: no hole.
    add(LwPolylineGeom{{{80, 85, 1}, {90, 85, 1}}, true, 10}, 1);
    const QImage img = render();
    EXPECT_WHITE(at(img, 50, 50));
    EXPECT_COLOR(at(img, 70, 50), 0, 0, 255);
    EXPECT_COLOR(at(img, 50, 70), 0, 0, 255);
    EXPECT_WHITE(at(img, 50, 76));
    EXPECT_COLOR(at(img, 85, 85), 255, 0, 0);
    EXPECT_COLOR(at(img, 85, 92), 255, 0, 0);
}

TEST_F(Picture, InsertsPlaceTheBlockAndPassOnByBlockColour) {
    Block& b = d_->addBlock("B");
    b.base = Vec3{0, 0, 0};
    b.entities.push_back(Entity{0, "0", kColorByBlock, "BYLAYER", LineGeom{{0, 0, 0}, {20, 0, 0}}});
    frame();
    add(InsertGeom{"B", {50, 50, 0}, 1, 1, kPi / 2}, 3);  // turned to point up
    add(InsertGeom{"B", {20, 20, 0}, 2, 1, 0}, 5);        // twice as long
    const QImage img = render();
    EXPECT_COLOR(at(img, 50, 60), 0, 255, 0);
    EXPECT_WHITE(at(img, 60, 50));
    EXPECT_COLOR(at(img, 55, 20), 0, 0, 255);
}

TEST_F(Picture, BlocksThatMultiplyWithoutEndStillGiveAPicture) {
    // Each block inserts the one below it ten times, 14 levels deep (10^14
    // lines), and one block inserts itself.
    for (int level = 0; level < 14; ++level) {
        Block& b = d_->addBlock("L" + std::to_string(level));
        for (int k = 0; k < 10; ++k) {
            Geometry g =
                level == 0
                    ? Geometry(LineGeom{{0, 0, 0}, {1, 1, 0}})
                    : Geometry(InsertGeom{"L" + std::to_string(level - 1), {0, 0, 0}, 1, 1, 0});
            b.entities.push_back(Entity{0, "0", kColorByLayer, "BYLAYER", g});
        }
    }
    Block& self = d_->addBlock("SELF");
    self.entities.push_back(Entity{0, "0", 1, "BYLAYER", InsertGeom{"SELF", {1, 0, 0}, 1, 1, 0}});
    frame();
    add(InsertGeom{"L13", {50, 50, 0}, 10, 10, 0}, 3);
    add(InsertGeom{"SELF", {10, 10, 0}, 1, 1, 0}, 1);
    const QImage img = render();  // and in reasonable time: see the test timeout
    // By layer on layer 0 inside blocks: the layer of the outermost insert.
    EXPECT_COLOR(at(img, 55, 55), 0, 0, 0);
}

TEST_F(Picture, DashedLinesHaveGapsAndContinuousOnesNone) {
    frame();
    Entity& dashed = add(LineGeom{{5, 50, 0}, {95, 50, 0}}, 1);
    dashed.linetype = "DASHED";
    add(LineGeom{{5, 30, 0}, {95, 30, 0}}, 1);
    const QImage img = render();
    int gapsDashed = 0, gapsSolid = 0;
    for (int x = px(10); x < px(90); ++x) {
        gapsDashed += isWhite(img.pixelColor(x, px(50))) ? 1 : 0;
        gapsSolid += isWhite(img.pixelColor(x, px(70))) ? 1 : 0;
    }
    EXPECT_GT(gapsDashed, 20);
    EXPECT_EQ(gapsSolid, 0);
}

TEST_F(Picture, AnEmptyDrawingIsWhitePaper) {
    const QImage img = render();
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_TRUE(isWhite(img.pixelColor(x, y))) << x << "," << y;
}

TEST_F(Picture, SvgHasTheSameContent) {
    frame();
    add(LineGeom{{10, 50, 0}, {90, 50, 0}}, 1);
    add(TextGeom{{10, 70, 0}, 5, 0, "DN100"}, 3);
    const std::string p = (dir_ / "p.svg").string();
    std::string error;
    ASSERT_TRUE(renderSvg(*d_, p, RenderOptions{}, &error)) << error;
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("<svg"), std::string::npos);
    EXPECT_NE(s.str().find("#ff0000"), std::string::npos);
    EXPECT_NE(s.str().find("DN100"), std::string::npos);
}

TEST_F(Picture, UnwritablePathIsReportedNotThrown) {
    frame();
    for (auto* render : {&renderPng, &renderSvg}) {
        std::string error;
        EXPECT_FALSE(render(*d_, (dir_ / "no/such/dir/p").string(), RenderOptions{}, &error));
        EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
    }
}

}  // namespace
