// The demo's gate valve pictured at 300 dpi through a plot window: its
// flange faces, stem and handwheel are separate strokes, and the picture
// matches the one kept beside this test within a small tolerance.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The window around the valve of the demo's fourth route, and where it lands:
// fitted to A3 across it plots at 1:2.5, its centre on the page's.
constexpr double kX1 = 4450, kY1 = 2850, kX2 = 4950, kY2 = 3500;
constexpr double kScale = 2.5;
constexpr double kDpi = 300;

bool inked(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

int inkedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += inked(img, x, y);
    return n;
}

/// Inked pixels of a with no inked pixel of b within reach of them.
int inkedOnlyIn(const QImage& a, const QImage& b, int reach) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y)) continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < b.width() && v < b.height() && inked(b, u, v);
                }
            n += !near;
        }
    return n;
}

TEST(ValvePicture, At300DpiMatchesTheReferenceWithSeparateStrokes) {
    TempDir dir;
    fs::create_directories(dir / "out");
    const fs::path png = dir / "valve.png";
    char window[128];
    std::snprintf(window, sizeof window, "%g,%g,%g,%g", kX1, kY1, kX2, kY2);
    const auto run = runCadhost(
        readFile(fs::path(sourceDir()) / "examples" / "demo.scr"),
        {"--plot-window", window, "--dpi", "300", "--mono", "--png", png.string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(
        run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const QImage img =
        QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.width(), static_cast<int>(std::ceil(420 / 25.4 * kDpi)));
    ASSERT_EQ(img.height(), static_cast<int>(std::ceil(297 / 25.4 * kDpi)));
    if (const char* keep = std::getenv("KELDA_WRITE_VALVE_REFERENCE"))
        img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(keep);

    const double perUnit = kDpi / 25.4 / kScale;
    const auto px = [&](double x) {
        return static_cast<int>(img.width() / 2.0 + (x - (kX1 + kX2) / 2) * perUnit);
    };
    const auto py = [&](double y) {
        return static_cast<int>(img.height() / 2.0 - (y - (kY1 + kY2) / 2) * perUnit);
    };
    /// Dark runs along a row (or a column) of world coordinates.
    const auto runs = [&](double x0, double y0, double x1, double y1) {
        const int steps = std::max(std::abs(px(x1) - px(x0)), std::abs(py(y1) - py(y0)));
        int n = 0;
        bool dark = false;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const bool here = inked(img, px(x0 + (x1 - x0) * t), py(y0 + (y1 - y0) * t));
            n += here && !dark;
            dark = here;
        }
        return n;
    };
    // The left flange: three faces 22 units apart; the right one likewise.
    EXPECT_EQ(runs(4545, 2950, 4610, 2950), 3);
    EXPECT_EQ(runs(4775, 2950, 4835, 2950), 3);
    // The yoke's two legs and the stem between them, apart.
    EXPECT_EQ(runs(4600, 3300, 4780, 3300), 3);
    // The handwheel's bar across the stem's top, and the stem alone above it.
    EXPECT_EQ(runs(4660, 3350, 4660, 3440), 1);
    EXPECT_EQ(runs(4600, 3425, 4780, 3425), 1);

    const QImage reference =
        QImage(QString::fromStdString(sourceDir() + "/tests/plot/data/valve-300dpi.png"))
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), img.size()) << "reference picture missing or of another size";
    const int ink = inkedPixels(reference);
    ASSERT_GT(ink, 20000);
    // Within two pixels of the reference's strokes, both ways, but for a
    // hundredth of the ink (antialiasing and font rendering differ a little).
    EXPECT_LT(inkedOnlyIn(img, reference, 2), ink / 100);
    EXPECT_LT(inkedOnlyIn(reference, img, 2), ink / 100);
}

}  // namespace
