// Frame times of the window's drawing area and the time of a PNG: the
// benchmark drawing of N short lines (1,000 a row, as dxf_bench draws them)
// painted into a 1600 x 1000 frame at three views: the full extents, a
// sheet's worth (a hundredth of the extents' area, about N / 100 lines) and
// a detail (about a hundred lines); then pictured as the default 1600 x 1200
// PNG. Each is timed batched (as the window and pictures draw) and as the
// reference that draws every entity on its own, in the same run: medians of
// three, wall and CPU time, and the reference's time over the batched one.
//
//   view_bench [--count N] [--dir DIR] [--batched-only]
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "acpictures/paint.h"
#include "acpictures/render.h"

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

struct Timing {
    double wallMs = 0, cpuMs = 0;
};

/// Medians of three runs of f, in milliseconds.
Timing timed(const std::function<bool()>& f, bool& ok) {
    std::vector<double> wall, cpu;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        ok = f() && ok;
        cpu.push_back((cpuSeconds() - c0) * 1e3);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {median(wall), median(cpu)};
}

void row(const char* name, const Timing& batched, const Timing& reference) {
    std::printf("%-18s %10.1f %10.1f %10.1f %10.1f %8.1f\n", name, batched.wallMs, batched.cpuMs,
                reference.wallMs, reference.cpuMs, reference.cpuMs / std::max(batched.cpuMs, 1e-3));
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    bool reference = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--batched-only") {
            reference = false;
        } else {
            std::fprintf(stderr, "usage: view_bench [--count N] [--dir DIR] [--batched-only]\n");
            return 2;
        }
    }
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
    // The spatial index is built once, when a view first asks for it.
    {
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        drawing->extents(x0, y0, x1, y1);
        std::printf("%ld lines; spatial index built in %.0f ms wall, %.0f ms CPU\n", count,
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                    (cpuSeconds() - c0) * 1e3);
    }
    const double minX = e->minX, minY = e->minY, maxX = e->maxX, maxY = e->maxY;
    const double w = 1600, h = 1000;
    const double fit = std::min(w / (maxX - minX), h / (maxY - minY));
    struct View {
        const char* name;
        double pxPerUnit;
    };
    const View views[] = {{"full extents", fit}, {"a sheet's worth", fit * 10}, {"a detail", 60}};
    QImage frame(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    std::printf("frame %gx%g; medians of three, milliseconds\n", w, h);
    std::printf("%-18s %10s %10s %10s %10s %8s\n", "", "batched", "", "reference", "", "ratio");
    std::printf("%-18s %10s %10s %10s %10s %8s\n", "view", "wall", "CPU", "wall", "CPU", "CPU");
    bool ok = true;
    for (const auto& v : views) {
        const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, px = v.pxPerUnit;
        host::paint::ScreenView pv;
        pv.worldToDevice = QTransform(px, 0, 0, -px, w / 2 - cx * px, h / 2 + cy * px);
        pv.extent = std::max(maxX - minX, maxY - minY);
        const auto frameTime = [&](bool batched) {
            pv.batched = batched;
            return timed(
                [&] {
                    QPainter p(&frame);
                    host::paint::paintOnScreen(p, *drawing, w, h, pv);
                    return p.end();
                },
                ok);
        };
        const Timing batched = frameTime(true);
        row(v.name, batched, reference ? frameTime(false) : Timing{});
    }
    const std::string png = (dir / "view_bench.png").string();
    const auto pngTime = [&](bool batched) {
        host::RenderOptions o;
        o.extents = true;
        o.batched = batched;
        return timed(
            [&] {
                std::string error;
                if (host::renderPng(*drawing, png, o, &error)) return true;
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            },
            ok);
    };
    const Timing batchedPng = pngTime(true);
    row("PNG 1600x1200", batchedPng, reference ? pngTime(false) : Timing{});
    std::error_code ec;
    std::filesystem::remove(png, ec);
    return ok ? 0 : 1;
}
