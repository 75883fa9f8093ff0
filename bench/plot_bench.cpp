// Plots of the benchmark drawing: N short lines (1,000 a row, as dxf_bench
// draws them) plotted to an A1 PDF and to an A1 PNG at 300 dpi, the
// extents fitted to the sheet. Medians of three runs, wall and CPU time, and
// the size of what was written. With --full-precision the lines' ends are
// not short decimals but numbers of every digit, as drawings measured from
// other drawings hold.
//
// With --librecad the same lines are also saved as a DXF, which this host
// reads and plots to A1 in one run and LibreCAD's dxf2pdf prints to A1 in
// another process (its start-up, measured on a drawing of one line, is
// taken off); sizes and times are set side by side.
//
//   plot_bench [--count N] [--runs R] [--dpi D] [--dir DIR] [--full-precision]
//              [--librecad]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "acdxf/dxf.h"
#include "acpictures/plot.h"
#include "bench_common.h"

namespace fs = std::filesystem;

namespace {

using bench::cpuSeconds;
using bench::median;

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

struct Run {
    double wall = 0, cpu = 0;
    bool ok = false;
};

/// Runs argv in a child process; its wall and CPU time.
Run runChild(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run r;
    const auto w0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage u{};
    if (::wait4(pid, &status, 0, &u) != pid) return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    r.cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

/// Median wall and CPU time of `runs` runs of LibreCAD printing dxf to a PDF
/// of the same name. Its dxf2pdf (2.2) takes no value of an option (paper,
/// resolution, output), so it prints on its default A4 at 1200 dpi.
Run librecadPrint(const fs::path& dxf, int runs) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const Run r =
            runChild({"librecad", "dxf2pdf", "-a", dxf.filename().string()}, dxf.parent_path());
        if (!r.ok) return r;
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
    }
    return Run{median(wall), median(cpu), true};
}

/// This host reading the DXF and plotting it against LibreCAD doing the same.
bool againstLibrecad(const host::Drawing& d, const fs::path& dir, int runs,
                     host::PlotOptions plot) {
    plot.paper = "A4";  // as LibreCAD prints it
    plot.portrait = true;
    const fs::path dxf = dir / "plot_bench.dxf", pdf = dir / "plot_bench_read.pdf";
    const fs::path one = dir / "plot_bench_one.dxf", theirs = dir / "plot_bench.pdf";
    host::writeDxf(d, dxf.string());
    auto small = host::Drawing::createDefault();
    small->addEntity(host::LineGeom{{0, 0, 0}, {1.25, 0.75, 0}});
    host::writeDxf(*small, one.string());

    std::vector<double> wall, cpu;
    std::uintmax_t ours = 0;
    for (int i = 0; i < runs; ++i) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        auto read = host::readDxf(dxf.string());
        std::string error;
        if (!read || !host::plotPdf(*read, pdf.string(), plot, nullptr, &error)) {
            std::fprintf(stderr, "read and plot: %s\n", error.c_str());
            return false;
        }
        cpu.push_back(cpuSeconds() - c0);
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    std::error_code ec;
    ours = fs::file_size(pdf, ec);
    // dxf2pdf names its PDF after the drawing whatever -o says.
    fs::remove(pdf, ec);
    const Run start = librecadPrint(one, runs);
    const Run full = start.ok ? librecadPrint(dxf, runs) : Run{};
    if (!full.ok) {
        std::printf("librecad dxf2pdf not available or failed\n");
        return true;
    }
    const auto theirBytes = fs::file_size(theirs, ec);
    const double oursWall = median(wall), oursCpu = median(cpu);
    std::printf("read+pdf on A4  wall %7.3f s  cpu %7.3f s  %.2f MB\n", oursWall, oursCpu,
                static_cast<double>(ours) / 1e6);
    std::printf(
        "librecad        wall %7.3f s  cpu %7.3f s  %.2f MB  (start-up %.3f s wall, "
        "%.3f s cpu, taken off)\n",
        full.wall - start.wall, full.cpu - start.cpu, static_cast<double>(theirBytes) / 1e6,
        start.wall, start.cpu);
    std::printf("ours / librecad: wall %.2f  cpu %.2f  size %.2f\n",
                oursWall / std::max(1e-9, full.wall - start.wall),
                oursCpu / std::max(1e-9, full.cpu - start.cpu),
                static_cast<double>(ours) / std::max(1.0, static_cast<double>(theirBytes)));
    for (const auto& f : {dxf, one, theirs, dir / "plot_bench_one.pdf"}) fs::remove(f, ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    int runs = 3;
    double dpi = 300;  // of the PNG
    fs::path dir = fs::temp_directory_path();
    bool fullPrecision = false;
    bool librecad = false;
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
        } else if (arg == "--librecad") {
            librecad = true;
        } else {
            std::fprintf(stderr,
                         "usage: plot_bench [--count N] [--runs R] [--dpi D] [--dir DIR] "
                         "[--full-precision] [--librecad]\n");
            return 2;
        }
    }
    auto d = host::Drawing::createDefault();
    for (long i = 0; i < count; ++i) {
        host::LineGeom l = bench::benchLine(i);
        if (fullPrecision) {
            l.a.x += 0.1 * std::sin(static_cast<double>(i));
            l.a.y += 0.1 * std::cos(static_cast<double>(i));
            l.b = {l.a.x + 1.25, l.a.y + 0.75, 0};
        }
        d->addEntity(l);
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
    if (ok && librecad) return againstLibrecad(*d, dir, runs, plot) ? 0 : 1;
    return ok ? 0 : 1;
}
