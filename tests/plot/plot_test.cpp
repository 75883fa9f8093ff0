// Plots to scale: the sheet frame fills the page, linetypes keep their size
// on paper at any scale, monochrome is black, and bad plot styles or areas
// are reported without touching an earlier plot.
#include "acpictures/plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace host;

namespace {

/// Output of a command run through the shell.
std::string capture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get()))
        out.append(buf.data(), n);
    return out;
}

/// Page width and height in millimetres as pdfinfo reports them.
std::pair<double, double> pageSizeMm(const fs::path& pdf) {
    const std::string info = capture("pdfinfo '" + pdf.string() + "'");
    double w = 0, h = 0;
    const auto at = info.find("Page size:");
    if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
    return {w * 25.4 / 72, h * 25.4 / 72};
}

/// The page rasterised by pdftoppm at dpi, grey.
QImage rasterise(const fs::path& pdf, int dpi) {
    const fs::path out = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(dpi));
    const std::string cmd = "pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " '" +
                            pdf.string() + "' '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return QImage(QString::fromStdString(out.string() + ".pgm"));
}

/// A block standing in for the sheet frame of the given paper: its edge
/// rectangle at 1:1 in millimetres.
void addSheetBlock(Drawing& d, const std::string& name, double w, double h) {
    Block& b = d.addBlock(name);
    const std::vector<std::pair<Vec3, Vec3>> edges = {{{0, 0, 0}, {w, 0, 0}},
                                                      {{w, 0, 0}, {w, h, 0}},
                                                      {{w, h, 0}, {0, h, 0}},
                                                      {{0, h, 0}, {0, 0, 0}}};
    for (const auto& [a, c] : edges) {
        Entity e;
        e.layer = "0";
        e.color = 7;
        e.geom = LineGeom{a, c};
        b.entities.push_back(e);
    }
}

void insertSheet(Drawing& d, const std::string& name, Vec3 at, double scale) {
    InsertGeom g;
    g.block = name;
    g.position = at;
    g.xScale = g.yScale = scale;
    d.addEntity(g);
}

class Plot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kelda-plot-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (std::system("pdfinfo -v >/dev/null 2>&1") != 0 ||
            std::system("pdftoppm -v >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) are not installed";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path plot(const Drawing& d, const std::string& name, const PlotOptions& o,
                  PlotResult* result = nullptr) {
        const fs::path pdf = dir_ / name;
        std::string error;
        EXPECT_TRUE(plotPdf(d, pdf.string(), o, result, &error)) << error;
        return pdf;
    }

    fs::path dir_;
};

// A horizontal CENTER line across an A3 sheet inserted at 1:n, plotted; the
// dash period measured along the line on paper, in millimetres.
double centreLinePeriodMm(const fs::path& dir, double n) {
    auto d = Drawing::createDefault();
    addSheetBlock(*d, "A3", 420, 297);
    insertSheet(*d, "A3", {1000, 2000, 0}, n);
    Entity& e = d->addEntity(
        LineGeom{{1000 + 20 * n, 2000 + 150 * n, 0}, {1000 + 400 * n, 2000 + 150 * n, 0}});
    e.linetype = "CENTER";
    PlotOptions o;
    const fs::path pdf = dir / ("centre-" + std::to_string(static_cast<int>(n)) + ".pdf");
    std::string error;
    if (!plotPdf(*d, pdf.string(), o, nullptr, &error)) {
        ADD_FAILURE() << error;
        return 0;
    }
    constexpr int kDpi = 300;
    const QImage page = rasterise(pdf, kDpi);
    if (page.isNull()) {
        ADD_FAILURE() << "pdftoppm failed";
        return 0;
    }
    // The row through the line: 147 mm from the top of the page.
    const int y = static_cast<int>(147.0 / 25.4 * kDpi);
    std::vector<int> starts;  // where dark runs begin
    bool dark = false;
    for (int x = static_cast<int>(30.0 / 25.4 * kDpi); x < static_cast<int>(390.0 / 25.4 * kDpi);
         ++x) {
        bool here = false;
        for (int dy = -2; dy <= 2; ++dy) here = here || qGray(page.pixel(x, y + dy)) < 128;
        if (here && !dark) starts.push_back(x);
        dark = here;
    }
    if (starts.size() < 5) {
        ADD_FAILURE() << "only " << starts.size() << " dashes at 1:" << n;
        return 0;
    }
    // A period holds a long and a short dash: every second start.
    const double px =
        static_cast<double>(starts[starts.size() - 1 - (starts.size() - 1) % 2] - starts[0]) /
        static_cast<double>((starts.size() - 1) / 2);
    return px * 25.4 / kDpi;
}

/// The page's drawing operators as text: every FlateDecode stream of the
/// file inflated, one after the other.
std::string pageContents(const fs::path& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    std::string out;
    for (std::size_t at = 0; (at = file.find("stream\n", at)) != std::string::npos;) {
        at += 7;
        const std::size_t end = file.find("endstream", at);
        if (end == std::string::npos) break;
        QByteArray z(4, '\0');
        const quint32 room = 64u << 20;  // qUncompress wants the size first
        z[0] = static_cast<char>(room >> 24);
        z[1] = static_cast<char>(room >> 16);
        z[2] = static_cast<char>(room >> 8);
        z[3] = static_cast<char>(room);
        z.append(file.data() + at, static_cast<qsizetype>(end - at));
        const QByteArray text = qUncompress(z);
        out.append(text.constData(), static_cast<std::size_t>(text.size()));
        at = end;
    }
    return out;
}

TEST_F(Plot, PdfPointsAreWholeDotsOfA1200DpiPlotterWhereTheyBelong) {
    // An A3 sheet at 1:1 fills the page: a line 150 mm above its lower
    // edge from 20 mm to 400 mm goes to the page, whose y grows downwards,
    // at (297 - 150) mm, in units of 1200 to the inch, rounded.
    auto d = Drawing::createDefault();
    addSheetBlock(*d, "A3", 420, 297);
    insertSheet(*d, "A3", {0, 0, 0}, 1);
    d->addEntity(LineGeom{{20, 150, 0}, {400, 150, 0}});
    d->addEntity(CircleGeom{{200, 100, 0}, 2});
    const std::string ops = pageContents(plot(*d, "points.pdf", PlotOptions{}));
    const auto units = [](double mm) { return std::to_string(std::lround(mm / 25.4 * 1200)); };
    EXPECT_NE(
        ops.find(units(20) + " " + units(147) + " m\n" + units(400) + " " + units(147) + " l"),
        std::string::npos);
    // Every point of a path is whole: no decimals before m or l.
    std::istringstream lines(ops);
    int lineTos = 0, fractional = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 2 ||
            (line.substr(line.size() - 2) != " m" && line.substr(line.size() - 2) != " l"))
            continue;
        lineTos += line.back() == 'l';
        if (line.find('.') != std::string::npos) ++fractional;
    }
    EXPECT_EQ(fractional, 0);
    // The circle of 2 mm is divided as finely as on a 1200 dpi device
    // (about 198 segments), no more finely.
    EXPECT_LT(lineTos, 4 + 2 + 200 + 20);
}

TEST_F(Plot, CentreLineDashesAreTheSameOnPaperAtAnyScale) {
    const double at20 = centreLinePeriodMm(dir_, 20);
    const double at100 = centreLinePeriodMm(dir_, 100);
    EXPECT_NEAR(at20, at100, 0.3);
    // The default pattern unit is a quarter millimetre: CENTER repeats every 12.7 mm.
    EXPECT_NEAR(at20, 50.8 * PlotStyles().linetypeMm, 0.5);
}

TEST_F(Plot, TheSheetFrameFillsThePageAtTheInsertScale) {
    auto d = Drawing::createDefault();
    addSheetBlock(*d, "A1", 841, 594);
    insertSheet(*d, "A1", {0, 0, 0}, 50);
    PlotResult r;
    const fs::path pdf = plot(*d, "sheet.pdf", PlotOptions{}, &r);
    EXPECT_TRUE(r.sheet);
    EXPECT_EQ(r.paper, "A1");
    EXPECT_DOUBLE_EQ(r.scale, 50);
    const auto [w, h] = pageSizeMm(pdf);
    EXPECT_NEAR(w, 841, 0.5);
    EXPECT_NEAR(h, 594, 0.5);
    // The frame's edges are on the page's edges: dark within 0.5 mm of each.
    const QImage page = rasterise(pdf, 100);
    ASSERT_FALSE(page.isNull());
    const int edge = static_cast<int>(0.5 / 25.4 * 100);
    const auto darkNear = [&](int x, int y, bool vertical) {
        for (int k = 0; k <= edge; ++k) {
            const int px = vertical ? (x == 0 ? k : x - k) : x;
            const int py = vertical ? y : (y == 0 ? k : y - k);
            if (qGray(page.pixel(px, py)) < 160) return true;
        }
        return false;
    };
    for (double f : {0.2, 0.5, 0.8}) {
        const int x = static_cast<int>(f * page.width()), y = static_cast<int>(f * page.height());
        EXPECT_TRUE(darkNear(x, 0, false)) << "top at " << x;
        EXPECT_TRUE(darkNear(x, page.height() - 1, false)) << "bottom at " << x;
        EXPECT_TRUE(darkNear(0, y, true)) << "left at " << y;
        EXPECT_TRUE(darkNear(page.width() - 1, y, true)) << "right at " << y;
    }
}

TEST_F(Plot, WithoutASheetTheExtentsFitTheChosenPaperAtARoundScale) {
    struct Case {
        const char* paper;
        bool portrait;
        double widthMm, heightMm, scale;
    };
    // 10 m x 4 m of drawing: on A3 across (400 x 270 mm usable) 1:25 fits
    // (400 x 160 mm); upright A4 (190 x 270) needs 1:100 (1:50 is too big).
    const Case cases[] = {
        {"A3", false, 420, 297, 25}, {"A4", true, 210, 297, 100}, {"a0", false, 1189, 841, 10}};
    for (const auto& c : cases) {
        auto d = Drawing::createDefault();
        d->addEntity(LineGeom{{0, 0, 0}, {10000, 4000, 0}});
        PlotOptions o;
        o.paper = c.paper;
        o.portrait = c.portrait;
        PlotResult r;
        const fs::path pdf = plot(*d, std::string("fit-") + c.paper + ".pdf", o, &r);
        EXPECT_FALSE(r.sheet);
        EXPECT_DOUBLE_EQ(r.scale, c.scale) << c.paper;
        const auto [w, h] = pageSizeMm(pdf);
        EXPECT_NEAR(w, c.widthMm, 0.5) << c.paper;
        EXPECT_NEAR(h, c.heightMm, 0.5) << c.paper;
    }
    // The scale is written on the page.
    if (std::system("pdftotext -v >/dev/null 2>&1") == 0) {
        EXPECT_NE(capture("pdftotext '" + (dir_ / "fit-A3.pdf").string() + "' -").find("1:25"),
                  std::string::npos);
    }
}

TEST_F(Plot, MonochromeHasNoColourAndColourKeepsIt) {
    auto d = Drawing::createDefault();
    addSheetBlock(*d, "A4", 210, 297);
    insertSheet(*d, "A4", {0, 0, 0}, 10);
    for (int c : {1, 3, 5}) {
        Entity& e = d->addEntity(LineGeom{{200, 1000.0 + c * 300, 0}, {1900, 1000.0 + c * 300, 0}});
        e.color = static_cast<std::int16_t>(c);
    }
    const auto colourPixels = [&](const fs::path& pdf) {
        const fs::path out = dir_ / (pdf.stem().string() + "-rgb");
        const std::string cmd =
            "pdftoppm -singlefile -r 50 '" + pdf.string() + "' '" + out.string() + "'";
        if (std::system(cmd.c_str()) != 0) return -1;
        const QImage img(QString::fromStdString(out.string() + ".ppm"));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) -
                        std::min({c.red(), c.green(), c.blue()}) >
                    16)
                    ++n;
            }
        return n;
    };
    PlotOptions mono;
    EXPECT_EQ(colourPixels(plot(*d, "mono.pdf", mono)), 0);
    PlotOptions colour;
    colour.monochrome = false;
    EXPECT_GT(colourPixels(plot(*d, "colour.pdf", colour)), 0);
}

TEST_F(Plot, AWindowIsPlottedInsteadOfTheSheet) {
    auto d = Drawing::createDefault();
    addSheetBlock(*d, "A1", 841, 594);
    insertSheet(*d, "A1", {0, 0, 0}, 50);
    d->addEntity(CircleGeom{{10000, 10000, 0}, 100});
    PlotOptions o;
    o.area = PlotOptions::Area::Window;
    o.windowA = {9800, 9800, 0};
    o.windowB = {10200, 10200, 0};
    o.paper = "A4";
    PlotResult r;
    const fs::path pdf = plot(*d, "window.pdf", o, &r);
    EXPECT_FALSE(r.sheet);
    EXPECT_EQ(r.paper, "A4");
    EXPECT_DOUBLE_EQ(r.scale, 2.5);  // 400 units on 210 - 27 mm of height need more than 1:2
    const auto [w, h] = pageSizeMm(pdf);
    EXPECT_NEAR(w, 297, 0.5);
    EXPECT_NEAR(h, 210, 0.5);
}

TEST_F(Plot, BadAreasAndPapersAreReportedAndKeepAnEarlierPlot) {
    auto d = Drawing::createDefault();
    d->addEntity(LineGeom{{0, 0, 0}, {100, 100, 0}});
    const fs::path pdf = dir_ / "kept.pdf";
    { std::ofstream(pdf) << "earlier plot"; }
    struct Case {
        const char* what;
        PlotOptions options;
        bool emptyDrawing;
    };
    PlotOptions badPaper;
    badPaper.paper = "B5";
    PlotOptions flatWindow;
    flatWindow.area = PlotOptions::Area::Window;
    flatWindow.windowA = {0, 0, 0};
    flatWindow.windowB = {100, 0, 0};
    const Case cases[] = {
        {"paper", badPaper, false}, {"window", flatWindow, false}, {"empty", PlotOptions{}, true}};
    for (const auto& c : cases) {
        auto empty = Drawing::createDefault();
        std::string error;
        EXPECT_FALSE(
            plotPdf(c.emptyDrawing ? *empty : *d, pdf.string(), c.options, nullptr, &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        std::ifstream in(pdf);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "earlier plot") << c.what;
    }
    std::string error;
    EXPECT_FALSE(
        plotPdf(*d, (dir_ / "no-such-folder" / "x.pdf").string(), PlotOptions{}, nullptr, &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST_F(Plot, PlotStyleTablesSetPensAndNameTheirErrors) {
    const fs::path table = dir_ / "plotstyle.txt";
    { std::ofstream(table) << "# pens\ndefault 0.3\n4 0.13   # centre lines\nlinetype 0.5\n"; }
    PlotStyles s;
    std::string error;
    ASSERT_TRUE(readPlotStyles(table.string(), s, &error)) << error;
    EXPECT_DOUBLE_EQ(s.penMm[4], 0.13);
    EXPECT_DOUBLE_EQ(s.penMm[1], 0.3);
    EXPECT_DOUBLE_EQ(s.linetypeMm, 0.5);

    const PlotStyles defaults;
    EXPECT_GT(defaults.penMm[1], defaults.penMm[7]);  // pipe walls heavier than the frame
    EXPECT_LT(defaults.penMm[4], defaults.penMm[7]);  // centre lines thin

    const struct {
        const char* text;
        const char* mentions;
    } bad[] = {{"1 0.5\n256 0.3\n", "line 2"}, {"red 0.5\n", "\"red\""},
               {"3 thick\n", "\"thick\""},     {"3 -1\n", "\"-1\""},
               {"3 0.5 0.7\n", "one value"},   {"linetype 0\n", "linetype"},
               {"3\n", "one value"},           {"3 nan\n", "\"nan\""}};
    for (const auto& b : bad) {
        { std::ofstream(table, std::ios::trunc) << b.text; }
        PlotStyles t;
        error.clear();
        EXPECT_FALSE(readPlotStyles(table.string(), t, &error)) << b.text;
        EXPECT_NE(error.find(b.mentions), std::string::npos) << b.text << " -> " << error;
        EXPECT_NE(error.find("plotstyle.txt"), std::string::npos) << error;
    }
    EXPECT_FALSE(readPlotStyles((dir_ / "missing.txt").string(), s, &error));
}

}  // namespace
