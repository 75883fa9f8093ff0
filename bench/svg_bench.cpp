// SVG pictures of the benchmark drawing: N short lines (1,000 a row, as
// dxf_bench draws them) written as the picture of the view (1600x1200, the
// extents) and as the plot on A1 at 150 dpi, against the drawing alone in
// memory. Each picture is written in a process of its own (forked once the
// drawing stands), so that each one's peak memory is its own: the peak
// over the drawing's, wall and CPU time, and the file's size. "qt" is the
// plot as Qt's SVG generator writes it, the document gathered in memory and
// written at the end, for comparison.
//
//   svg_bench [--count N] [--dir DIR] [--no-qt]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QSvgGenerator>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "acdialog/file_replace.h"
#include "acdrawing/drawing.h"
#include "acpictures/paint.h"
#include "acpictures/plot.h"
#include "acpictures/render.h"
#include "bench_common.h"

namespace fs = std::filesystem;

namespace {

using bench::cpuSeconds;

/// A figure of /proc/self/status in kB (VmRSS, VmHWM).
long statusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

/// Runs the step in a child process; false when it fails.
bool measure(const char* name, long drawingKb, const fs::path& file,
             const std::function<bool(std::string*)>& step) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::string error;
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        if (!step(&error)) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            std::fflush(stderr);
            _exit(1);
        }
        const double cpu = cpuSeconds() - c0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::error_code ec;
        const auto bytes = fs::file_size(file, ec);
        std::printf(
            "%-5s wall %7.3f s  cpu %7.3f s  peak over the drawing %7.1f MB  file %7.1f MB\n", name,
            wall, cpu, static_cast<double>(statusKb("VmHWM") - drawingKb) / 1024,
            ec ? 0.0 : static_cast<double>(bytes) / 1e6);
        fs::remove(file, ec);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The plot of the extents on A1 at 150 dpi through Qt's SVG generator:
/// the whole document in memory, then written.
bool qtPlot(const host::Drawing& d, const fs::path& file, std::string* error) {
    host::paint::ensureGui();
    const auto e = host::paint::drawingExtents(d);
    if (!e) return *error = "empty drawing", false;
    constexpr double kW = 841, kH = 594;  // paper millimetres, the device's units
    const double k = std::min(kW / (e->maxX - e->minX), kH / (e->maxY - e->minY)) * 0.95;
    host::paint::PaperView view;
    view.worldToDevice = QTransform(k, 0, 0, -k, -e->minX * k, kH + e->minY * k);
    view.penMm = host::PlotStyles().penMm;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(4967, 3508));
        svg.setViewBox(QRectF(0, 0, kW, kH));
        QPainter painter(&svg);
        host::paint::paintOnPaper(painter, d, kW, kH, view);
    }
    return host::replaceFileContents(file.string(), bytes.constData(),
                                     static_cast<std::size_t>(bytes.size()), error);
}

}  // namespace

int main(int argc, char** argv) {
    long count = 300'000;
    fs::path dir = fs::temp_directory_path();
    bool qt = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--no-qt") {
            qt = false;
        } else {
            std::fprintf(stderr, "usage: svg_bench [--count N] [--dir DIR] [--no-qt]\n");
            return 2;
        }
    }
    auto d = host::Drawing::createDefault();
    bench::addBenchLines(*d, count);
    const long drawingKb = statusKb("VmRSS");
    std::printf("%ld lines: the drawing alone %.1f MB\n", count,
                static_cast<double>(drawingKb) / 1024);

    const fs::path view = dir / "svg_bench_view.svg", plot = dir / "svg_bench_plot.svg";
    host::RenderOptions shown;
    shown.extents = true;
    host::PlotOptions a1;
    a1.area = host::PlotOptions::Area::Extents;
    a1.paper = "A1";
    bool ok = measure("view", drawingKb, view,
                      [&](std::string* error) {
                          return host::renderSvg(*d, view.string(), shown, error);
                      }) &&
              measure("plot", drawingKb, plot, [&](std::string* error) {
                  return host::plotPicture(*d, plot.string(), true, a1,
                                           host::PictureSize{150, 0, 0}, nullptr, error);
              });
    if (ok && qt)
        ok = measure("qt", drawingKb, plot,
                     [&](std::string* error) { return qtPlot(*d, plot, error); });
    return ok ? 0 : 1;
}
