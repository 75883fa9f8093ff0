// Pictures and plots of long polylines: one polyline of N vertices (a
// fine zigzag along a spiral) pictured as a 1600x1200 PNG and plotted to
// an A3 PDF. Reports seconds (wall and CPU) per step and the growth of peak
// memory (getrusage maxrss).
//
//   picture_bench [--vertices N] [--dir DIR]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>

#include "acdrawing/drawing.h"
#include "acpictures/plot.h"
#include "acpictures/render.h"

namespace fs = std::filesystem;

namespace {

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Times {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
};

void report(const char* step, const Times& start, long rssBefore) {
    const Times end;
    std::printf("%-10s wall %.3f s  cpu %.3f s  peak memory +%ld kB\n", step,
                std::chrono::duration<double>(end.wall - start.wall).count(),
                static_cast<double>(end.cpu - start.cpu) / CLOCKS_PER_SEC, maxRssKb() - rssBefore);
}

}  // namespace

int main(int argc, char** argv) {
    long vertices = 1'000'000;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--vertices" && i + 1 < argc) {
            vertices = std::atol(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: picture_bench [--vertices N] [--dir DIR]\n");
            return 2;
        }
    }
    if (vertices < 2) vertices = 2;
    auto d = host::Drawing::createDefault();
    host::LwPolylineGeom g;
    g.vertices.reserve(static_cast<std::size_t>(vertices));
    for (long i = 0; i < vertices; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(vertices);
        const double a = 40 * std::numbers::pi * t, r = 1000 + 9000 * t + (i % 2 ? 2.0 : -2.0);
        g.vertices.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    d->addEntity(std::move(g));
    std::printf("one polyline of %ld vertices\n", vertices);

    std::string error;
    long rss = maxRssKb();
    Times start;
    if (!host::renderPng(*d, (dir / "picture_bench.png").string(), {}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    report("png", start, rss);

    rss = maxRssKb();
    start = Times();
    host::PlotOptions plot;
    plot.area = host::PlotOptions::Area::Extents;
    if (!host::plotPdf(*d, (dir / "picture_bench.pdf").string(), plot, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    report("pdf", start, rss);
    std::error_code ec;
    std::printf("pdf size %ju bytes\n",
                static_cast<std::uintmax_t>(fs::file_size(dir / "picture_bench.pdf", ec)));
    fs::remove(dir / "picture_bench.png", ec);
    fs::remove(dir / "picture_bench.pdf", ec);
    return 0;
}
