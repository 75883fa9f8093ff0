// Frame times of the window's drawing area: the benchmark drawing of N short
// lines (1,000 a row, as dxf_bench draws them) painted into a 1600 x 1000
// frame at three views: the full extents, a sheet's worth (a hundredth of
// the extents' area) and a detail (about a hundred lines). Medians of five
// frames, wall and CPU time.
//
//   view_bench [--count N]
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/paint.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--count") count = std::atol(argv[i + 1]);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    auto drawing = host::Drawing::createDefault();
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 1000) * 1.5;
        const double y = static_cast<double>(i / 1000) * 2.25;
        drawing->addEntity(host::LineGeom{{x, y, 0}, {x + 1.25, y + 0.75, 0}});
    }
    const auto e = host::paint::drawingExtents(*drawing);
    if (!e) return 1;
    const double minX = e->minX, minY = e->minY, maxX = e->maxX, maxY = e->maxY;
    const double w = 1600, h = 1000;
    const double fit = std::min(w / (maxX - minX), h / (maxY - minY));
    struct View {
        const char* name;
        double pxPerUnit;
    };
    const View views[] = {{"full extents", fit}, {"a sheet's worth", fit * 10}, {"a detail", 60}};
    QImage frame(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    std::printf("%ld lines, frame %gx%g\n", count, w, h);
    std::printf("%-18s %12s %12s\n", "view", "wall ms", "cpu ms");
    for (const auto& v : views) {
        const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, px = v.pxPerUnit;
        host::paint::ScreenView pv;
        pv.worldToDevice = QTransform(px, 0, 0, -px, w / 2 - cx * px, h / 2 + cy * px);
        pv.extent = std::max(maxX - minX, maxY - minY);
        std::vector<double> wall, cpu;
        for (int k = 0; k < 5; ++k) {
            const auto t0 = Clock::now();
            const double c0 = cpuSeconds();
            QPainter p(&frame);
            host::paint::paintOnScreen(p, *drawing, w, h, pv);
            p.end();
            cpu.push_back((cpuSeconds() - c0) * 1e3);
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::printf("%-18s %12.1f %12.1f\n", v.name, median(wall), median(cpu));
    }
    return 0;
}
