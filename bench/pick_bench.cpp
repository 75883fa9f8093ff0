// The first pick and the first snap after opening a drawing: the
// benchmark drawing of N short lines (1,000 a row, as dxf_bench draws them)
// saved, then opened as OPEN opens it and picked at once, the way a user
// opens a drawing and clicks. Reported: the open, the first pick and the
// first snap after it (each after an open of its own), and a pick once the
// index is built; wall and CPU time, medians of three opens. The reference
// is the same with the index packed when first searched (as before the
// index was packed on a thread of its own after reading).
//
//   pick_bench [--count N] [--dir DIR]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acdxf/dxf.h"
#include "achost/host.h"
#include "bench_common.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Span {
    Clock::time_point wall = Clock::now();
    double cpu = cpuMs();
    double wallMs() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - wall).count();
    }
    double cpuMsSince() const { return cpuMs() - cpu; }
};

struct Figures {
    std::vector<double> openWall, openCpu, pickWall, pickCpu, snapWall, snapCpu, laterWall;
};

std::unique_ptr<host::Host> newHost() {
    host::Host::Options options;
    options.keepJournal = false;
    return std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", ""), options);
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: pick_bench [--count N] [--dir DIR]\n");
            return 2;
        }
    }
    const fs::path file = dir / "pick_bench.dxf";
    {
        auto d = host::Drawing::createDefault();
        bench::addBenchLines(*d, count);
        host::writeDxf(*d, file.string());
    }
    // A pick on a line in the middle of the drawing, and a snap to its end
    // in a working view around it.
    const double rows = static_cast<double>((count + 999) / 1000);
    const double px = 750.6, py = 2.25 * std::floor(rows / 2) + 0.36;
    const ads_point at{px, py, 0};
    const std::string snapAt = "pick " + std::to_string(px + 0.6) + "," + std::to_string(py + 0.3);
    std::printf("%ld lines; milliseconds, medians of three opens\n", count);
    std::printf("%-34s %9s %9s %9s %9s %9s %9s %9s\n", "index", "open", "", "1st pick", "",
                "1st snap", "", "pick");
    std::printf("%-34s %9s %9s %9s %9s %9s %9s %9s\n", "", "wall", "CPU", "wall", "CPU", "wall",
                "CPU", "wall");
    bool ok = true;
    for (const bool background : {true, false}) {
        Figures f;
        for (int run = 0; run < 3; ++run) {
            for (const bool snap : {false, true}) {
                auto h = newHost();
                const Span open;
                h->openDrawing(file.string());
                if (!snap) {
                    f.openWall.push_back(open.wallMs());
                    f.openCpu.push_back(open.cpuMsSince());
                }
                // The reference drops the index (waiting for its thread):
                // packed when first asked for.
                if (!background) h->drawing().entities();
                const Span first;
                if (snap) {
                    h->drawing().setHeaderVar("OSMODE", 1);
                    h->drawing().setView(host::View{{px, py, 0}, 30, 1.5});
                    ads_point out;
                    const ads_point base{0, 0, 0};
                    h->interpretPoint(snapAt, &base, true, out);
                    f.snapWall.push_back(first.wallMs());
                    f.snapCpu.push_back(first.cpuMsSince());
                    ok = ok && std::fabs(out[0] - 751.25) < 1e-9;  // the line's end
                } else {
                    ok = h->pickEntity(at, 0.2) != 0 && ok;
                    f.pickWall.push_back(first.wallMs());
                    f.pickCpu.push_back(first.cpuMsSince());
                    // A pick once the index is built.
                    std::this_thread::sleep_for(std::chrono::milliseconds(600));
                    h->pickEntity(at, 0.2);
                    const Span later;
                    ok = h->pickEntity(at, 0.2) != 0 && ok;
                    f.laterWall.push_back(later.wallMs());
                }
            }
        }
        std::printf("%-34s %9.1f %9.1f %9.2f %9.2f %9.2f %9.2f %9.4f\n",
                    background ? "packed on a thread after reading" : "packed when first searched",
                    median(f.openWall), median(f.openCpu), median(f.pickWall), median(f.pickCpu),
                    median(f.snapWall), median(f.snapCpu), median(f.laterWall));
    }
    std::error_code ec;
    fs::remove(file, ec);
    if (!ok) std::fprintf(stderr, "a pick or a snap found nothing\n");
    return ok ? 0 : 1;
}
