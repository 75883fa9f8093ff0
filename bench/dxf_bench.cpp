// Drawing-file throughput: issue N LINE commands through the host, save the
// drawing as DXF, read it back, and compare with ezdxf doing the same through
// bench/ezdxf_bench.py, and with a bare loop that splits the file's lines and
// parses its numbers once (medians of three reads, wall and CPU time).
//
//   dxf_bench [--count N] [--dir DIR] [--no-ezdxf]
//
// Reports lines per second for each step, MB/s written and read, and the
// growth of peak memory (getrusage maxrss) per entity while the drawing is
// built, and while it is read back in a fresh process of its own (peak
// memory only grows, so reading in the same process would hide under the
// peak of building).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acad/ads.h"
#include "host/drawing.h"
#include "host/dxf.h"
#include "host/host.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

/// Draws the i-th line of the benchmark drawing through the host's command
/// interface, as the add-on draws.
void drawLine(long i) {
    const double x = static_cast<double>(i % 1000) * 1.5;
    const double y = static_cast<double>(i / 1000) * 2.25;
    const ads_point a{x, y, 0.0}, b{x + 1.25, y + 0.75, 0.0};
    acedCommand({"LINE", a, b, ""});
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Theirs {
    double write = 0, read = 0;
    bool ok = false;
};

/// Runs the ezdxf script; it prints "write_s X" and "read_s Y".
Theirs runEzdxf(long count, const std::string& path) {
    Theirs t;
    const std::string cmd = std::string(KELDA_PYTHON) + " " + KELDA_EZDXF_BENCH + " " +
                            std::to_string(count) + " '" + path + "'";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return t;
    char word[32];
    double value = 0;
    int found = 0;
    while (std::fscanf(p, "%31s %lf", word, &value) == 2) {
        if (std::string(word) == "write_s") t.write = value, ++found;
        if (std::string(word) == "read_s") t.read = value, ++found;
    }
    t.ok = ::pclose(p) == 0 && found == 2;
    return t;
}

}  // namespace

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// The least any reader must do: read the file, split its lines and parse
/// each group code and each real value once. Returns a checksum so that
/// nothing is optimised away.
double bareRead(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::string bytes;
    char buf[1 << 16];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, got);
    std::fclose(f);
    double sum = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    long code = 0;
    bool isCode = true;
    while (p < end) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* e = nl ? nl : end;
        const char* b = p;
        while (b < e && *b == ' ') ++b;
        if (isCode) {
            std::from_chars(b, e, code);
        } else if (code >= 10 && code < 60) {
            double v = 0;
            std::from_chars(b, e, v);
            sum += v;
        }
        isCode = !isCode;
        p = e + 1;
    }
    return sum;
}

/// The reading step in a process of its own: prints "read_s", "read_cpu",
/// "rss_kb", then "bare_s" and "bare_cpu" of the bare loop over the file.
int readOnly(const std::string& path, long count) {
    const long rss0 = maxRssKb();
    const auto t0 = Clock::now();
    const double c0 = cpuSeconds();
    try {
        const auto d = host::readDxf(path);
        if (static_cast<long>(d->entities().size()) != count) {
            std::fprintf(stderr, "read %zu entities, wrote %ld\n", d->entities().size(), count);
            return 1;
        }
        const auto t1 = Clock::now();
        const double c1 = cpuSeconds();
        std::printf("read_s %.6f\nread_cpu %.6f\nrss_kb %ld\n", seconds(t0, t1), c1 - c0,
                    maxRssKb() - rss0);
    } catch (const host::DxfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const auto t2 = Clock::now();
    const double c2 = cpuSeconds();
    const double sum = bareRead(path);
    const auto t3 = Clock::now();
    const double c3 = cpuSeconds();
    std::printf("bare_s %.6f\nbare_cpu %.6f\nchecksum %.1f\n", seconds(t2, t3), c3 - c2, sum);
    return 0;
}

double median3(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read-only")
        return readOnly(argv[2], std::atol(argv[3]));
    long count = 1'000'000;
    fs::path dir = fs::temp_directory_path();
    bool ezdxf = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc)
            count = std::atol(argv[++i]);
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--no-ezdxf")
            ezdxf = false;
        else {
            std::fprintf(stderr, "usage: %s [--count N] [--dir DIR] [--no-ezdxf]\n", argv[0]);
            return 2;
        }
    }
    if (count < 1) count = 1;
    const std::string ours =
        (dir / ("kelda-bench-" + std::to_string(::getpid()) + ".dxf")).string();
    const std::string theirs =
        (dir / ("kelda-bench-" + std::to_string(::getpid()) + "-ezdxf.dxf")).string();
    const double n = static_cast<double>(count);

    const long rss0 = maxRssKb();
    auto t0 = Clock::now();
    // A host with no input, command echo off and no journal kept.
    host::Host::Options options;
    options.programPath = (dir / "acad.exe").string();
    options.keepJournal = false;
    auto h =
        std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", ""), options);
    resbuf echo;
    echo.restype = RTSHORT;
    echo.resval.rint = 0;
    acedSetVar("CMDECHO", &echo);
    for (long i = 0; i < count; ++i) drawLine(i);
    auto t1 = Clock::now();
    const long rss1 = maxRssKb();

    try {
        host::writeDxf(h->drawing(), ours);
    } catch (const host::DxfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    auto t2 = Clock::now();
    const double mb = static_cast<double>(fs::file_size(ours)) / 1e6;
    h.reset();

    // Reading, in a fresh process.
    const std::string cmd = "'" + fs::canonical("/proc/self/exe").string() + "' --read-only '" +
                            ours + "' " + std::to_string(count);
    // Three runs; medians.
    std::vector<double> reads, readCpus, bares, bareCpus;
    long readRssKb = 0;
    for (int run = 0; run < 3; ++run) {
        std::FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            std::perror("popen");
            return 1;
        }
        char word[32];
        double value = 0;
        double tr = 0;
        while (std::fscanf(p, "%31s %lf", word, &value) == 2) {
            const std::string w = word;
            if (w == "read_s") tr = value;
            if (w == "read_cpu") readCpus.push_back(value);
            if (w == "bare_s") bares.push_back(value);
            if (w == "bare_cpu") bareCpus.push_back(value);
            if (w == "rss_kb") readRssKb = std::max(readRssKb, static_cast<long>(value));
        }
        if (::pclose(p) != 0 || tr <= 0) {
            std::fprintf(stderr, "reading the file back failed\n");
            return 1;
        }
        reads.push_back(tr);
    }
    const double tRead = median3(reads), tReadCpu = median3(readCpus);
    const double tBare = median3(bares), tBareCpu = median3(bareCpus);
    fs::remove(ours);

    const double tAdd = seconds(t0, t1), tWrite = seconds(t1, t2);
    std::printf("lines                 %ld\n", count);
    std::printf("file size             %.1f MB\n", mb);
    std::printf("LINE through acedCommand %.3f s  %.0f commands/s\n", tAdd, n / tAdd);
    std::printf("write DXF             %.3f s  %.0f lines/s  %.1f MB/s\n", tWrite, n / tWrite,
                mb / tWrite);
    std::printf("read DXF              %.3f s  %.0f lines/s  %.1f MB/s\n", tRead, n / tRead,
                mb / tRead);
    std::printf("read DXF (CPU)        %.3f s\n", tReadCpu);
    std::printf("bare split+from_chars %.3f s  CPU %.3f s\n", tBare, tBareCpu);
    std::printf("ours / bare loop      wall %.2f  CPU %.2f\n", tRead / tBare, tReadCpu / tBareCpu);
    std::printf("peak memory building  %.0f bytes/entity\n",
                static_cast<double>(rss1 - rss0) * 1024.0 / n);
    std::printf("peak memory reading   %.0f bytes/entity\n",
                static_cast<double>(readRssKb) * 1024.0 / n);

    if (ezdxf) {
        const Theirs t = runEzdxf(count, theirs);
        fs::remove(theirs);
        if (!t.ok) {
            std::printf("ezdxf                 not available\n");
        } else {
            std::printf("ezdxf write           %.3f s  %.0f lines/s\n", t.write, n / t.write);
            std::printf("ezdxf read            %.3f s  %.0f lines/s\n", t.read, n / t.read);
            std::printf("ours / ezdxf time     write %.3f  read %.3f\n", tWrite / t.write,
                        tRead / t.read);
        }
    }
    return 0;
}
