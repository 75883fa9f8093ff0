// Pictures: a window at a printer's resolution shows a fitting's details as
// separate strokes, SVG pictures are in drawing units, a polyline of a
// million vertices, most of them closer together than a pixel, pictures as
// the shape it traces, and a spline leader as its curve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "acdrawing/annotation_links.h"
#include "acpictures/plot.h"
#include "acpictures/render.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

class LongPolyline : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kelda-picture-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    QImage picture(const Drawing& d, const std::string& name) {
        const std::string p = (dir_ / name).string();
        RenderOptions o;
        o.width = o.height = 201;
        o.marginFraction = 0;
        std::string error;
        EXPECT_TRUE(renderPng(d, p, o, &error)) << error;
        return QImage(QString::fromStdString(p)).convertToFormat(QImage::Format_RGB32);
    }

    fs::path dir_;
};

bool inked(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 200; }

int inkedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += inked(img, x, y);
    return n;
}

/// Inked pixels of a with no inked pixel of b at or next to them.
int inkedOnlyIn(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x) {
            if (!inked(a, x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(b, x + dx, y + dy);
            n += !near;
        }
    return n;
}

TEST_F(LongPolyline, AMillionVerticesPictureAsTheCircleTheyTrace) {
    constexpr int kVertices = 1'000'000;
    LwPolylineGeom ring;
    ring.closed = true;
    ring.vertices.reserve(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2 * std::numbers::pi * i / kVertices;
        ring.vertices.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a), 0});
    }
    // Corners of the extents so both pictures have the same view.
    const auto withFrame = [](Geometry g) {
        auto d = Drawing::createDefault();
        d->addEntity(LineGeom{{0, 0, 0}, {0, 0, 0}});
        d->addEntity(LineGeom{{100, 100, 0}, {100, 100, 0}});
        d->addEntity(std::move(g));
        return d;
    };
    const QImage many = picture(*withFrame(ring), "many.png");
    const QImage circle = picture(*withFrame(CircleGeom{{50, 50, 0}, 40}), "circle.png");
    ASSERT_EQ(many.size(), circle.size());
    const int ink = inkedPixels(circle);
    ASSERT_GT(ink, 400);
    EXPECT_GT(inkedPixels(many), ink / 2);
    EXPECT_LT(inkedOnlyIn(many, circle), ink / 50);
    EXPECT_LT(inkedOnlyIn(circle, many), ink / 50);
}

// A spline leader (path type 1) pictures as the curve through its
// vertices, not as its straight legs.
TEST_F(LongPolyline, ASplineLeaderPicturesAsItsCurve) {
    const std::vector<Vec3> vertices{{5, 5, 0}, {40, 95, 0}, {95, 60, 0}};
    KeptGeom leader;
    leader.kind = "LEADER";
    leader.pairs = {{100, "AcDbLeader"}, {71, "0"}, {72, "1"}, {73, "3"}, {76, "3"}};
    for (const auto& v : vertices) {
        leader.pairs.push_back({10, std::to_string(v.x)});
        leader.pairs.push_back({20, std::to_string(v.y)});
        leader.pairs.push_back({30, "0"});
    }
    const auto picture100 = [&](Geometry g, const std::string& name) {
        auto d = Drawing::createDefault();
        d->addEntity(LineGeom{{0, 0, 0}, {0, 0, 0}});  // the same view for each
        d->addEntity(LineGeom{{100, 100, 0}, {100, 100, 0}});
        d->addEntity(std::move(g));
        return picture(*d, name);
    };
    const auto polyline = [](const std::vector<Vec3>& pts) {
        LwPolylineGeom pl;
        for (const auto& p : pts) pl.vertices.push_back({p.x, p.y});
        return pl;
    };
    const QImage drawn = picture100(leader, "spline-leader.png");
    const QImage curve = picture100(polyline(splineThrough(vertices, 400)), "curve.png");
    const QImage legs = picture100(polyline(vertices), "legs.png");
    const int ink = inkedPixels(curve);
    ASSERT_GT(ink, 200);
    EXPECT_LT(inkedOnlyIn(drawn, curve), ink / 50);
    EXPECT_LT(inkedOnlyIn(curve, drawn), ink / 50);
    EXPECT_GT(inkedOnlyIn(legs, drawn), ink / 10);  // the legs run elsewhere
}

/// A valve on an A1 sheet at 1:50: handwheel, stem, and two flanges of two
/// faces 5 units apart each.
std::unique_ptr<Drawing> valveOnASheet() {
    auto d = Drawing::createDefault();
    Block& sheet = d->addBlock("A1");
    Entity edge;
    edge.layer = "0";
    edge.color = 7;
    edge.geom = LwPolylineGeom{{{0, 0, 0}, {841, 0, 0}, {841, 594, 0}, {0, 594, 0}}, true, 0};
    sheet.entities.push_back(edge);
    InsertGeom frame;
    frame.block = "A1";
    frame.xScale = frame.yScale = 50;
    d->addEntity(frame);
    d->addEntity(CircleGeom{{20000, 15150, 0}, 60});
    d->addEntity(LineGeom{{20000, 15000, 0}, {20000, 15090, 0}});
    for (double x : {19900.0, 19905.0, 20095.0, 20100.0})
        d->addEntity(LineGeom{{x, 14900, 0}, {x, 15100, 0}});
    d->addEntity(LineGeom{{19905, 15000, 0}, {20095, 15000, 0}});
    return d;
}

class Window : public LongPolyline {};

TEST_F(Window, At300DpiTheFlangeFacesAreSeparateStrokes) {
    const auto d = valveOnASheet();
    PlotOptions o;
    o.area = PlotOptions::Area::Window;
    o.windowA = {19800, 14800, 0};
    o.windowB = {20200, 15300, 0};
    o.monochrome = false;
    const std::string p = (dir_ / "valve.png").string();
    PlotResult r;
    std::string error;
    ASSERT_TRUE(plotPicture(*d, p, false, o, PictureSize{300, 0, 0}, &r, &error)) << error;
    EXPECT_EQ(r.paper, "A3");
    EXPECT_DOUBLE_EQ(r.scale, 2);
    const QImage img = QImage(QString::fromStdString(p)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.width(), static_cast<int>(std::ceil(420 / 25.4 * 300)));
    // World to pixels: the window's centre (20000, 15050) is the page's.
    const auto px = [](double x) { return static_cast<int>((x - 19580) / 2 * 300 / 25.4); };
    const auto py = [](double y) { return static_cast<int>((297 - (y - 14753) / 2) * 300 / 25.4); };
    const auto runs = [&](double x0, double x1, double y) {
        int n = 0;
        bool dark = false;
        for (int x = px(x0); x <= px(x1); ++x) {
            const bool here = qGray(img.pixel(x, py(y))) < 160;
            n += here && !dark;
            dark = here;
        }
        return n;
    };
    EXPECT_EQ(runs(19890, 19915, 14950), 2);  // the left flange's faces
    EXPECT_EQ(runs(20085, 20110, 14950), 2);  // the right flange's
    // The handwheel's rim crosses a row through its centre twice, apart from the stem.
    EXPECT_EQ(runs(19920, 20080, 15150), 2);
}

TEST_F(Window, SvgPicturesAreInDrawingUnitsWithThePlotsPenWidths) {
    const auto d = valveOnASheet();
    PlotOptions o;
    o.styles.penMm[7] = 0.35;
    const std::string p = (dir_ / "sheet.svg").string();
    PlotResult r;
    std::string error;
    ASSERT_TRUE(plotPicture(*d, p, true, o, PictureSize{0, 841, 594}, &r, &error)) << error;
    EXPECT_DOUBLE_EQ(r.scale, 50);
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    // 841 x 594 mm at 1:50 is 42050 x 29700 drawing units.
    EXPECT_NE(svg.find("viewBox=\"0 0 42050 29700\""), std::string::npos) << svg.substr(0, 600);
    EXPECT_NE(svg.find("stroke-width=\"17.5\""), std::string::npos);
}

}  // namespace

namespace {

/// An SVG's root size and the font families it names, each once.
struct SvgFacts {
    std::string width, height;
    std::set<std::string> families;
};
SvgFacts svgFacts(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    SvgFacts f;
    std::smatch m;
    if (std::regex_search(svg, m, std::regex("<svg width=\"([^\"]*)\" height=\"([^\"]*)\"")))
        f.width = m[1], f.height = m[2];
    const std::regex family("font-family=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), family);
         it != std::sregex_iterator(); ++it)
        f.families.insert((*it)[1]);
    return f;
}

/// Whether a family the font database knows has the Chinese glyphs.
bool writesChinese(const std::string& family) {
    return QFontDatabase::families(QFontDatabase::SimplifiedChinese)
        .contains(QString::fromStdString(family));
}

// Another program shows the SVG's Chinese only if the file names a font
// that has it: each text names, after what it asked for, one that does.
TEST_F(Window, SvgPicturesNameAChineseFontAndAreTheirSizeInPixels) {
    auto d = valveOnASheet();
    TextGeom t;
    t.position = {20000, 15200, 0};
    t.height = 1000;  // tall enough to be drawn in both pictures
    t.text = "闸阀 DN100";
    d->addEntity(t);
    const std::string plotted = (dir_ / "plot.svg").string(), view = (dir_ / "view.svg").string();
    std::string error;
    ASSERT_TRUE(
        plotPicture(*d, plotted, true, PlotOptions{}, PictureSize{0, 841, 594}, nullptr, &error))
        << error;
    RenderOptions shown;
    shown.width = 800;
    shown.height = 600;
    ASSERT_TRUE(renderSvg(*d, view, shown, &error)) << error;
    for (const auto& [file, width, height] :
         {std::tuple{plotted, "841", "594"}, std::tuple{view, "800", "600"}}) {
        const SvgFacts f = svgFacts(file);
        EXPECT_EQ(f.width, width) << file;
        EXPECT_EQ(f.height, height) << file;
        ASSERT_FALSE(f.families.empty()) << file;
        for (const auto& list : f.families) {
            bool chinese = false;
            std::stringstream names(list);
            for (std::string name; std::getline(names, name, ',');) {
                name.erase(0, name.find_first_not_of(' '));
                chinese = chinese || writesChinese(name);
            }
            EXPECT_TRUE(chinese) << file << ": " << list;
        }
    }
}

}  // namespace

namespace {

class Stopping : public LongPolyline {};

// Every picture and plot tells its progress as it is drawn, from a small part
// upwards; stopped, it writes nothing: the earlier file of that name stays,
// no temporary is left, and it fails with the word a cancelled command says.
TEST_F(Stopping, APictureOrPlotStoppedWritesNothing) {
    auto d = Drawing::createDefault();
    for (int i = 0; i < 20'000; ++i)
        d->addEntity(LineGeom{{0, i * 0.5, 0}, {10'000, 10'000 - i * 0.5, 0}});
    using Writer = std::function<bool(const std::string&, const DrawProgress&, std::string*)>;
    const auto plotted = [&](bool svg) {
        return [&d, svg](const std::string& p, const DrawProgress& progress, std::string* error) {
            PlotOptions o;
            o.area = PlotOptions::Area::Extents;
            o.progress = progress;
            return plotPicture(*d, p, svg, o, PictureSize{50, 0, 0}, nullptr, error);
        };
    };
    const auto shown = [&](bool svg) {
        return [&d, svg](const std::string& p, const DrawProgress& progress, std::string* error) {
            RenderOptions o;
            o.progress = progress;
            return svg ? renderSvg(*d, p, o, error) : renderPng(*d, p, o, error);
        };
    };
    const std::vector<std::pair<std::string, Writer>> writers = {
        {"view.png", shown(false)},
        {"view.svg", shown(true)},
        {"plot.png", plotted(false)},
        {"plot.svg", plotted(true)},
        {"plot.pdf",
         [&d](const std::string& p, const DrawProgress& progress, std::string* error) {
             PlotOptions o;
             o.area = PlotOptions::Area::Extents;
             o.progress = progress;
             return plotPdf(*d, p, o, nullptr, error);
         }},
    };
    for (const auto& [name, write] : writers) {
        const fs::path file = dir_ / name;
        { std::ofstream(file) << "earlier"; }
        std::vector<double> told;
        std::string error;
        EXPECT_FALSE(write(
            file.string(),
            [&](double done) {
                told.push_back(done);
                return told.size() < 5;
            },
            &error))
            << name;
        EXPECT_EQ(error, kDrawingStopped) << name;
        ASSERT_EQ(told.size(), 5u) << name;  // not asked again once stopped
        EXPECT_GT(told.front(), 0) << name;
        EXPECT_LT(told.back(), 0.1) << name;
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << name;
        std::ifstream in(file);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), "earlier") << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
            << name << ": a temporary was left";

        // A PNG is told its progress while it is encoded too (all drawn),
        // and can be stopped then.
        if (file.extension() == ".png") {
            EXPECT_FALSE(write(
                file.string(), [](double done) { return done < 1; }, &error))
                << name;
            EXPECT_EQ(error, kDrawingStopped) << name;
            std::ifstream again(file);
            std::stringstream still;
            still << again.rdbuf();
            EXPECT_EQ(still.str(), "earlier") << name;
        }

        // Not stopped, it goes on to the end and replaces the file.
        told.clear();
        EXPECT_TRUE(write(
            file.string(),
            [&](double done) {
                told.push_back(done);
                return true;
            },
            &error))
            << name << error;
        ASSERT_FALSE(told.empty()) << name;
        EXPECT_GT(told.back(), 0.99) << name;
        EXPECT_GT(fs::file_size(file), 1000u) << name;
        // Told or not, a picture is the same, byte for byte (its runs of
        // lines drawn in smaller calls while progress is told).
        if (file.extension() == ".png") {
            const fs::path untold = dir_ / ("untold-" + name);
            ASSERT_TRUE(write(untold.string(), nullptr, &error)) << name << error;
            const auto bytes = [](const fs::path& p) {
                std::ifstream stream(p, std::ios::binary);
                std::stringstream s;
                s << stream.rdbuf();
                return s.str();
            };
            EXPECT_TRUE(bytes(untold) == bytes(file)) << name;
            fs::remove(untold);
        }
        fs::remove(file);
    }
}

}  // namespace
