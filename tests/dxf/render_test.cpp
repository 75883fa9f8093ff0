// Pictures of drawings: colours, fills, widths, blocks and linetypes land
// where the drawing puts them.
#include "acpictures/render.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "acdxf/dxf.h"
#include "acpictures/paint.h"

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
        e.color = static_cast<std::int16_t>(color);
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

// Curves far larger than the view (a radius given by a point far out) are
// drawn in a bounded number of steps, in pictures of the view and of SVG.
TEST_F(Picture, CurvesFarLargerThanTheViewStillGiveAPicture) {
    frame();
    d_->setView(View{{50, 50, 0}, 100, 1});
    add(LineGeom{{10, 50, 0}, {90, 50, 0}}, 1);
    add(CircleGeom{{50, 50, 0}, 1.4e45}, 3);
    add(ArcGeom{{50, 50, 0}, 1e300, 0, 3}, 3);
    add(KeptGeom{"ELLIPSE",
                 {{10, "50"},
                  {20, "50"},
                  {11, "1e300"},
                  {21, "0"},
                  {40, "0.5"},
                  {41, "0"},
                  {42, "6.283185307179586"}}},
        3);
    const QImage img = render();
    EXPECT_COLOR(at(img, 50, 50), 255, 0, 0);
    std::string error;
    EXPECT_TRUE(renderSvg(*d_, (dir_ / "p.svg").string(), RenderOptions{}, &error)) << error;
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
    b.entities.push_back(Entity{.color = kColorByBlock, .geom = LineGeom{{0, 0, 0}, {20, 0, 0}}});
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
            b.entities.push_back(Entity{.geom = g});
        }
    }
    Block& self = d_->addBlock("SELF");
    self.entities.push_back(Entity{.color = 1, .geom = InsertGeom{"SELF", {1, 0, 0}, 1, 1, 0}});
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

TEST_F(Picture, PaperSpaceIsNotDrawnInTheModelPicture) {
    // A red line across the model in paper space; a frame and a black line
    // in model space.
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLWPOLYLINE\n8\n0\n62\n7\n90\n4\n70\n1\n10\n0\n20\n0\n10\n100\n20\n0\n"
        "10\n100\n20\n100\n10\n0\n20\n100\n"
        "0\nLINE\n8\n0\n62\n7\n10\n10\n20\n30\n11\n90\n21\n30\n"
        "0\nLINE\n67\n1\n8\n0\n62\n1\n10\n10\n20\n50\n11\n90\n21\n50\n"
        "0\nENDSEC\n0\nEOF\n";
    d_ = readDxfText(text, "paper.dxf");
    ASSERT_EQ(d_->entities().size(), 2u);
    ASSERT_TRUE(d_->findBlock("*Paper_Space"));
    const QImage img = render();
    EXPECT_COLOR(at(img, 50, 30), 0, 0, 0);
    EXPECT_WHITE(at(img, 50, 50));
    EXPECT_WHITE(at(img, 20, 50));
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

// The SVG, as another program draws it, shows what the PNG of the same
// view shows: strokes of each colour and width, dashes, fills, wide
// polylines, curves and text, Chinese included; and it is well-formed XML
// whatever the texts hold.
/// How alike two pictures of one size are: the pixels the first one draws
/// on, and those whose colours differ by more than antialiasing does.
struct Likeness {
    int ink = 0, differ = 0;
};
Likeness compare(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size()) return {0, -1};
    Likeness l;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (!isWhite(p)) ++l.ink;
            if (!isColor(p, q.red(), q.green(), q.blue(), 96)) ++l.differ;
        }
    return l;
}

TEST_F(Picture, SvgShowsWhatThePngShows) {
    frame();
    for (int i = 0; i < 7; ++i) add(LineGeom{{5, 5.0 + i * 3, 0}, {45, 8.0 + i * 3, 0}}, 1 + i);
    add(LineGeom{{5, 35, 0}, {95, 35, 0}}, 6).linetype = "DASHED";
    add(LwPolylineGeom{{{55, 5, 0}, {70, 25, 0}, {90, 10, 0}}, false, 2.5}, 5);
    HatchGeom h;
    h.loops.push_back(
        {HatchLineEdge{{60, 40, 0}, {90, 40, 0}}, HatchLineEdge{{90, 40, 0}, {90, 55, 0}},
         HatchLineEdge{{90, 55, 0}, {60, 55, 0}}, HatchLineEdge{{60, 55, 0}, {60, 40, 0}}});
    add(h, 3);
    add(CircleGeom{{25, 50, 0}, 10}, 1);
    add(ArcGeom{{25, 50, 0}, 5, 0, 3}, 4);
    add(TextGeom{{5, 65, 0}, 8, 0, "闸阀 DN100"}, 7);
    add(TextGeom{{5, 80, 0}, 6, 0, "A&B <C> \"q\" \x01"}, 1);
    RenderOptions o;
    o.width = o.height = 400;
    o.marginFraction = 0;
    const std::string png = (dir_ / "p.png").string(), svg = (dir_ / "p.svg").string();
    std::string error;
    ASSERT_TRUE(renderPng(*d_, png, o, &error)) << error;
    ASSERT_TRUE(renderSvg(*d_, svg, o, &error)) << error;

    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    QSvgRenderer renderer(QString::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(400, 400));
    QImage drawn(400, 400, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        renderer.render(&p);
    }
    const Likeness l = compare(QImage(QString::fromStdString(png)), drawn);
    EXPECT_GT(l.ink, 4000);
    EXPECT_LT(l.differ, l.ink / 50) << "of " << l.ink << " pixels of ink";
}

// Qt's own SVG renderer has no patterns: a hatch that is not solid is
// checked as a viewer that has them (rsvg-convert, where installed) shows it.
TEST_F(Picture, SvgHatchPatternsShowAsInThePng) {
    if (!fs::exists("/usr/bin/rsvg-convert")) GTEST_SKIP() << "no rsvg-convert";
    frame();
    HatchGeom h;
    h.solid = false;
    h.pattern = "ANSI31";
    h.loops.push_back(
        {HatchLineEdge{{20, 20, 0}, {80, 20, 0}}, HatchLineEdge{{80, 20, 0}, {80, 80, 0}},
         HatchLineEdge{{80, 80, 0}, {20, 80, 0}}, HatchLineEdge{{20, 80, 0}, {20, 20, 0}}});
    add(h, 1);
    RenderOptions o;
    o.width = o.height = 200;
    const std::string png = (dir_ / "p.png").string(), svg = (dir_ / "p.svg").string(),
                      shown = (dir_ / "shown.png").string();
    std::string error;
    ASSERT_TRUE(renderPng(*d_, png, o, &error)) << error;
    ASSERT_TRUE(renderSvg(*d_, svg, o, &error)) << error;
    ASSERT_EQ(
        std::system(("/usr/bin/rsvg-convert -b white -o '" + shown + "' '" + svg + "'").c_str()),
        0);
    const Likeness l =
        compare(QImage(QString::fromStdString(png)), QImage(QString::fromStdString(shown)));
    EXPECT_GT(l.ink, 2000);  // a sixth of the square's pixels, and the frame
    EXPECT_LT(l.differ, l.ink / 4) << "of " << l.ink << " pixels of ink";
}

TEST_F(Picture, UnwritablePathIsReportedNotThrown) {
    frame();
    for (auto* render : {&renderPng, &renderSvg}) {
        std::string error;
        EXPECT_FALSE(render(*d_, (dir_ / "no/such/dir/p").string(), RenderOptions{}, &error));
        EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
    }
}

// Batched drawing (runs of one pen, dots for what is below a pixel, the
// spatial index for a small view) against drawing every entity on its own.
class Batched : public Picture {
protected:
    /// Pixels whose colours differ by more than a little.
    static int differing(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())}) > 96)
                    ++n;
            }
        return n;
    }
    QImage png(bool batched, int size = 400) {
        const std::string p = (dir_ / "p.png").string();
        RenderOptions o;
        o.width = o.height = size;
        o.batched = batched;
        std::string error;
        EXPECT_TRUE(renderPng(*d_, p, o, &error)) << error;
        return QImage(QString::fromStdString(p)).convertToFormat(QImage::Format_RGB32);
    }
    /// The screen through a view of pxPerUnit pixels a unit centred on (cx, cy).
    QImage screen(bool batched, double cx, double cy, double pxPerUnit) {
        paint::ensureGui();
        QImage img(300, 200, QImage::Format_RGB32);
        paint::ScreenView v;
        v.worldToDevice =
            QTransform(pxPerUnit, 0, 0, -pxPerUnit, 150 - cx * pxPerUnit, 100 + cy * pxPerUnit);
        v.batched = batched;
        QPainter p(&img);
        paint::paintOnScreen(p, *d_, 300, 200, v);
        p.end();
        return img;
    }
    /// Lines of every colour between hatches, texts, arcs and an insert,
    /// and a grid of 10,000 short lines.
    void mixed() {
        frame();
        Block& b = d_->addBlock("B");
        b.entities.push_back(
            Entity{.color = kColorByBlock, .geom = LineGeom{{0, 0, 0}, {30, 5, 0}}});
        b.entities.push_back(Entity{.color = 2, .geom = CircleGeom{{0, 0, 0}, 4}});
        for (int i = 0; i < 20; ++i)
            add(LineGeom{{5.0 + i * 4, 5, 0}, {7.0 + i * 4, 60, 0}}, 1 + i % 8);
        HatchGeom h;
        h.loops.push_back(
            {HatchLineEdge{{20, 20, 0}, {60, 20, 0}}, HatchLineEdge{{60, 20, 0}, {60, 40, 0}},
             HatchLineEdge{{60, 40, 0}, {20, 40, 0}}, HatchLineEdge{{20, 40, 0}, {20, 20, 0}}});
        add(h, 4);                                   // over the lines before it
        add(LineGeom{{10, 30, 0}, {90, 30, 0}}, 3);  // over the hatch
        Entity& dashed = add(LineGeom{{5, 70, 0}, {95, 70, 0}}, 6);
        dashed.linetype = "DASHED";
        add(ArcGeom{{50, 80, 0}, 8, 0, 3}, 1);
        add(CircleGeom{{80, 80, 0}, 0.01}, 5);  // below a pixel: a dot
        add(InsertGeom{"B", {60, 50, 0}, 1, 1, 0.3}, 1);
        add(TextGeom{{10, 90, 0}, 5, 0, "DN100"}, 7);
        for (int i = 0; i < 10'000; ++i) {
            const double x = 62 + (i % 100) * 0.35, y = 62 + (i / 100) * 0.1;
            add(LineGeom{{x, y, 0}, {x + 0.2, y + 0.05, 0}}, 250 + i % 6);
        }
    }
};

TEST_F(Batched, PicturesLookAsDrawnEntityByEntity) {
    mixed();
    for (const int size : {400, 1200}) {
        const QImage fast = png(true, size), reference = png(false, size);
        EXPECT_LT(differing(fast, reference), size * size / 100) << size;
        // The drawing's order holds across runs: the hatch covers the lines
        // before it, and the green line runs over the hatch.
        const QImage small = size == 400 ? fast : QImage();
        if (size == 400) {
            const auto on = [&](double x, double y) {
                // The picture's margin is 5% of 400 pixels; the frame is 100 units.
                return Spot{&small, static_cast<int>(20 + x * 3.6),
                            static_cast<int>(20 + (100 - y) * 3.6)};
            };
            EXPECT_COLOR(on(40, 25), 0, 255, 255);
            EXPECT_COLOR(on(40, 30), 0, 255, 64);  // not the hatch's cyan
            EXPECT_COLOR(on(80, 80), 0, 0, 255);   // the dot
        }
    }
}

TEST_F(Batched, AZoomedViewShowsWhatReachesIntoItFromOutside) {
    mixed();
    // An insert whose point is far off the view but whose block reaches
    // into it; a text standing left of the view; a wide polyline whose
    // vertices are all outside it.
    Block& far = d_->addBlock("FAR");
    far.entities.push_back(Entity{.color = 1, .geom = LineGeom{{500, 0, 0}, {500, 50, 0}}});
    add(InsertGeom{"FAR", {-460, 50, 0}, 1, 1, 0}, 1);
    LwPolylineGeom wide{{{20, 44, 0}, {60, 44, 0}}, false, 3};
    add(wide, 6);
    for (const auto& [cx, cy, ppu] : {std::tuple{40.0, 50.0, 20.0}, std::tuple{67.0, 64.0, 60.0},
                                      std::tuple{50.0, 50.0, 2.0}}) {
        const QImage fast = screen(true, cx, cy, ppu), reference = screen(false, cx, cy, ppu);
        EXPECT_LT(differing(fast, reference), 300 * 200 / 100) << cx << "," << cy << " " << ppu;
        if (ppu == 20.0) {
            // The block's line at x = 40 falls between two pixel columns.
            const QColor c = fast.pixelColor(150, 90);
            EXPECT_TRUE(c.red() > 120 && c.green() < 60) << describe(Spot{&fast, 150, 90});
            EXPECT_COLOR((Spot{&fast, 150, 196}), 255, 0, 255);  // the wide polyline at y = 45.2
        }
    }
}

}  // namespace
