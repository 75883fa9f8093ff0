// Plots of the benchmark drawing: N short lines (1,000 a row, as dxf_bench
// draws them) plotted to an A1 PDF and to an A1 PNG at 300 dpi, the
// extents fitted to the sheet. Medians of three runs, wall and CPU time, and
// the size of what was written. With --full-precision the lines' ends are
// not short decimals but numbers of every digit, as drawings measured from
// other drawings hold.
//
//   plot_bench [--count N] [--runs R] [--dpi D] [--dir DIR] [--full-precision]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "acpictures/plot.h"

namespace fs = std::filesystem;

namespace {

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

/// Runs the step `runs` times; false when it fails.
bool measure(const char* name, int runs, const fs::path& file,
             const std::function<bool(std::string*)>& step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        std::string error;
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        if (!step(&error)) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            return false;
        }
        cpu.push_back(cpuSeconds() - c0);
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    std::printf("%-16s wall %7.3f s  cpu %7.3f s  (medians of %d)  %.2f MB\n", name, median(wall),
                median(cpu), runs, ec ? 0.0 : static_cast<double>(bytes) / 1e6);
    fs::remove(file, ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    int runs = 3;
    double dpi = 300;  // of the PNG
    fs::path dir = fs::temp_directory_path();
    bool fullPrecision = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--dpi" && i + 1 < argc) {
            dpi = std::atof(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--full-precision") {
            fullPrecision = true;
        } else {
            std::fprintf(stderr,
                         "usage: plot_bench [--count N] [--runs R] [--dpi D] [--dir DIR] "
                         "[--full-precision]\n");
            return 2;
        }
    }
    auto d = host::Drawing::createDefault();
    for (long i = 0; i < count; ++i) {
        double x = static_cast<double>(i % 1000) * 1.5;
        double y = static_cast<double>(i / 1000) * 2.25;
        if (fullPrecision) {
            x += 0.1 * std::sin(static_cast<double>(i));
            y += 0.1 * std::cos(static_cast<double>(i));
        }
        d->addEntity(host::LineGeom{{x, y, 0}, {x + 1.25, y + 0.75, 0}});
    }
    std::printf("%ld lines%s, extents on A1; the PNG at %g dpi\n", count,
                fullPrecision ? " of full precision" : "", dpi);

    host::PlotOptions plot;
    plot.area = host::PlotOptions::Area::Extents;
    plot.paper = "A1";
    const fs::path pdf = dir / "plot_bench.pdf", png = dir / "plot_bench.png";
    const bool ok = measure("pdf", runs, pdf,
                            [&](std::string* error) {
                                return host::plotPdf(*d, pdf.string(), plot, nullptr, error);
                            }) &&
                    measure("png", runs, png, [&](std::string* error) {
                        return host::plotPicture(*d, png.string(), false, plot,
                                                 host::PictureSize{dpi, 0, 0}, nullptr, error);
                    });
    return ok ? 0 : 1;
}
