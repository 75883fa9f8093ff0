// Drawing-file throughput, each figure as a ratio measured in one run:
//
//   - build: N LINE commands issued through the host's command interface;
//   - write: the drawing saved as DXF, against a bare loop that formats the
//     same records with std::to_chars and writes and syncs them, and
//     against ezdxf saving the same lines (bench/ezdxf_bench.py);
//   - read: the file read back, against a bare loop that splits its lines
//     and parses each number once with std::from_chars, and against ezdxf
//     reading the file it wrote;
//   - peak memory (getrusage maxrss) per entity while building, writing and
//     reading.
//
// Every step runs three times, each in a fresh process of its own (peak
// memory only grows, so a step in the same process would hide under the
// peak of the one before); the figures are medians of wall and CPU time.
//
//   dxf_bench [--count N]... [--dir DIR] [--no-ezdxf]
//   dxf_bench --file DRAWING.dxf [--dir DIR]
//
// With --file, a drawing written elsewhere (a saved route, say) is opened,
// against the bare loop reading the same file, and opened and saved again,
// against opening alone: times, peak memory and bytes per object.
//
// Several --count options measure several sizes in one run (for memory just
// below and just above a power of two: --count 262143 --count 262145).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acad/ads.h"
#include "acdrawing/drawing.h"
#include "acdxf/dxf.h"
#include "achost/host.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

/// The i-th line of the benchmark drawing (ezdxf_bench.py draws the same).
void lineEnds(long i, double& x, double& y) {
    x = static_cast<double>(i % 1000) * 1.5;
    y = static_cast<double>(i / 1000) * 2.25;
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Wall and CPU time of a step.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = cpuSeconds();
    void print(const char* name) const {
        std::printf("%s_s %.6f\n%s_cpu %.6f\n", name,
                    std::chrono::duration<double>(Clock::now() - wall).count(), name,
                    cpuSeconds() - cpu);
    }
};

// ------------------------------------------------------------- child steps

/// Draws the lines through the host as the add-on draws, and saves them.
/// Prints build and write times and the peak memory after each.
int buildAndWrite(const std::string& path, long count) {
    const long rss0 = maxRssKb();
    const Stopwatch build;
    host::Host::Options options;
    options.programPath = (fs::path(path).parent_path() / "acad.exe").string();
    options.keepJournal = false;
    options.keepTranscript = false;
    auto h =
        std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", ""), options);
    resbuf echo;
    echo.restype = RTSHORT;
    echo.resval.rint = 0;
    acedSetVar("CMDECHO", &echo);
    for (long i = 0; i < count; ++i) {
        double x = 0, y = 0;
        lineEnds(i, x, y);
        const ads_point a{x, y, 0.0}, b{x + 1.25, y + 0.75, 0.0};
        acedCommand({"LINE", a, b, ""});
    }
    build.print("build");
    std::printf("build_rss_kb %ld\n", maxRssKb() - rss0);
    const Stopwatch write;
    try {
        host::DxfWriteOptions writeOptions;
        if (const char* t = std::getenv("KELDA_BENCH_SAVE_THREADS")) {
            writeOptions.threads = static_cast<unsigned>(std::atoi(t));
        }
        host::writeDxf(h->drawing(), path, writeOptions);
    } catch (const host::DxfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    write.print("write");
    std::printf("write_rss_kb %ld\n", maxRssKb() - rss0);
    return 0;
}

/// The least any writer must do: format the same LINE records (group codes
/// as constant text, handles and coordinates with std::to_chars) into a
/// buffer, write it out and sync the file.
int bareWrite(const std::string& path, long count) {
    const Stopwatch watch;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    std::vector<char> buf(std::size_t{1} << 20);
    char* p = buf.data();
    const auto flush = [&] {
        const char* q = buf.data();
        while (q < p) {
            const ssize_t n = ::write(fd, q, static_cast<std::size_t>(p - q));
            if (n <= 0) return false;
            q += n;
        }
        p = buf.data();
        return true;
    };
    const auto text = [&](const char* s, std::size_t n) {
        std::memcpy(p, s, n);
        p += n;
    };
    const auto real = [&](const char* code, double v) {
        text(code, 4);
        p = std::to_chars(p, p + 32, v).ptr;
        *p++ = '\n';
    };
    static const char kHead[] = "  0\nLINE\n  5\n";
    static const char kOwner[] =
        "330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n256\n370\n-1\n 48\n1.0\n  6\nBYLAYER\n"
        "100\nAcDbLine\n";
    for (long i = 0; i < count; ++i) {
        if (buf.data() + buf.size() - p < 512 && !flush()) return 1;
        double x = 0, y = 0;
        lineEnds(i, x, y);
        text(kHead, sizeof kHead - 1);
        p = std::to_chars(p, p + 17, static_cast<unsigned long>(i + 0x20), 16).ptr;
        *p++ = '\n';
        text(kOwner, sizeof kOwner - 1);
        real(" 10\n", x);
        real(" 20\n", y);
        real(" 30\n", 0.0);
        real(" 11\n", x + 1.25);
        real(" 21\n", y + 0.75);
        real(" 31\n", 0.0);
    }
    const bool ok = flush() && ::fsync(fd) == 0;
    ::close(fd);
    fs::remove(path);
    if (!ok) return 1;
    watch.print("bare_write");
    return 0;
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

/// Reads the file with the host's reader; prints read times and the peak
/// memory, then the times of the bare loop over the same file.
int readOnly(const std::string& path, long count) {
    const long rss0 = maxRssKb();
    const Stopwatch read;
    try {
        const auto d = host::readDxf(path);
        if (static_cast<long>(d->entities().size()) != count) {
            std::fprintf(stderr, "read %zu entities, wrote %ld\n", d->entities().size(), count);
            return 1;
        }
        read.print("read");
        std::printf("read_rss_kb %ld\n", maxRssKb() - rss0);
    } catch (const host::DxfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const Stopwatch bare;
    const double sum = bareRead(path);
    bare.print("bare_read");
    std::printf("checksum %.1f\n", sum);
    return 0;
}

/// Opens a drawing and prints the time and peak memory, with its count of
/// objects (entities and other objects); with out, saves it there after.
int openFile(const std::string& path, const std::string& out) {
    const long rss0 = maxRssKb();
    const Stopwatch read;
    try {
        const auto d = host::readDxf(path);
        read.print("open");
        std::printf("open_rss_kb %ld\n", maxRssKb() - rss0);
        std::size_t objects = d->entities().size() + d->objects().size() + d->keptObjects().size();
        for (const auto& b : d->blocks()) objects += b.entities.size();
        std::printf("objects %zu\n", objects);
        if (!out.empty()) {
            const Stopwatch save;
            host::writeDxf(*d, out);
            save.print("save");
            std::printf("open_save_rss_kb %ld\n", maxRssKb() - rss0);
        }
    } catch (const host::DxfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

int bareFile(const std::string& path) {
    const Stopwatch bare;
    const double sum = bareRead(path);
    bare.print("bare_read");
    std::printf("checksum %.1f\n", sum);
    return 0;
}

// ------------------------------------------------------------- the driver

using Figures = std::map<std::string, std::vector<double>>;

/// Runs cmd and adds each "name value" line it prints to figures.
bool collect(const std::string& cmd, Figures& figures) {
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char word[64];
    double value = 0;
    while (std::fscanf(p, "%63s %lf", word, &value) == 2) figures[word].push_back(value);
    return ::pclose(p) == 0;
}

double median(const Figures& f, const std::string& name) {
    const auto it = f.find(name);
    if (it == f.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

int measure(long count, const fs::path& dir, bool ezdxf) {
    const std::string tag = "kelda-bench-" + std::to_string(::getpid());
    const std::string ours = (dir / (tag + ".dxf")).string();
    const std::string bare = (dir / (tag + "-bare.dxf")).string();
    const std::string theirs = (dir / (tag + "-ezdxf.dxf")).string();
    const std::string self = "'" + fs::canonical("/proc/self/exe").string() + "' ";
    const std::string n = std::to_string(count);
    const double lines = static_cast<double>(count);

    Figures f;
    double mb = 0;
    for (int run = 0; run < 3; ++run) {
        if (!collect(self + "--build-write '" + ours + "' " + n, f)) {
            std::fprintf(stderr, "building and saving the drawing failed\n");
            return 1;
        }
        mb = static_cast<double>(fs::file_size(ours)) / 1e6;
        if (!collect(self + "--read-only '" + ours + "' " + n, f)) {
            std::fprintf(stderr, "reading the file back failed\n");
            return 1;
        }
        if (!collect(self + "--bare-write '" + bare + "' " + n, f)) {
            std::fprintf(stderr, "the bare writing loop failed\n");
            return 1;
        }
        fs::remove(ours);
    }

    const auto m = [&](const char* name) { return median(f, name); };
    const auto perEntity = [&](const char* name) { return m(name) * 1024.0 / lines; };
    std::printf("lines %ld, file %.1f MB; medians of three, wall and CPU seconds\n", count, mb);
    std::printf("  %-34s %8s %8s\n", "", "wall", "CPU");
    const auto row = [](const char* what, double wall, double cpu) {
        std::printf("  %-34s %8.3f %8.3f\n", what, wall, cpu);
    };
    row("LINE commands through acedCommand", m("build_s"), m("build_cpu"));
    row("write DXF", m("write_s"), m("write_cpu"));
    row("bare to_chars-and-write loop", m("bare_write_s"), m("bare_write_cpu"));
    row("read DXF", m("read_s"), m("read_cpu"));
    row("bare split-and-from_chars loop", m("bare_read_s"), m("bare_read_cpu"));
    std::fflush(stdout);
    Figures theirFigures;
    bool theirsOk = ezdxf;
    for (int run = 0; theirsOk && run < 3; ++run) {
        theirsOk = collect(std::string(KELDA_PYTHON) + " " + KELDA_EZDXF_BENCH + " " + n + " '" +
                               theirs + "' 2>/dev/null",
                           theirFigures);
        fs::remove(theirs);
    }
    const auto t = [&](const char* name) { return median(theirFigures, name); };
    if (theirsOk) {
        row("ezdxf adds the lines", t("build_s"), t("build_cpu"));
        row("ezdxf saves them", t("write_s"), t("write_cpu"));
        row("ezdxf reads the file", t("read_s"), t("read_cpu"));
    } else if (ezdxf) {
        std::printf("  ezdxf not available\n");
    }
    std::printf("ratios (wall / CPU)\n");
    const auto ratios = [](const char* what, double wall, double cpu) {
        std::printf("  %-34s %8.2f %8.2f\n", what, wall, cpu);
    };
    ratios("write over the bare loop", ratio(m("write_s"), m("bare_write_s")),
           ratio(m("write_cpu"), m("bare_write_cpu")));
    ratios("read over the bare loop", ratio(m("read_s"), m("bare_read_s")),
           ratio(m("read_cpu"), m("bare_read_cpu")));
    if (theirsOk) {
        ratios("ezdxf's save over ours (times)", ratio(t("write_s"), m("write_s")),
               ratio(t("write_cpu"), m("write_cpu")));
        ratios("ezdxf's read over ours (times)", ratio(t("read_s"), m("read_s")),
               ratio(t("read_cpu"), m("read_cpu")));
    }
    std::printf("peak memory, bytes per entity: building %.0f, writing %.0f, reading %.0f\n",
                perEntity("build_rss_kb"), perEntity("write_rss_kb"), perEntity("read_rss_kb"));
    std::fflush(stdout);
    return 0;
}

}  // namespace

/// A drawing written elsewhere, opened (against the bare loop) and saved.
int measureFile(const std::string& file, const fs::path& dir) {
    const std::string self = "'" + fs::canonical("/proc/self/exe").string() + "' ";
    const std::string out = (dir / ("kelda-bench-" + std::to_string(::getpid()) + ".dxf")).string();
    Figures f;
    for (int run = 0; run < 3; ++run) {
        if (!collect(self + "--open '" + file + "' ''", f) ||
            !collect(self + "--bare-file '" + file + "' -", f) ||
            !collect(self + "--open '" + file + "' '" + out + "'", f)) {
            std::fprintf(stderr, "opening %s failed\n", file.c_str());
            return 1;
        }
        fs::remove(out);
    }
    const auto m = [&](const char* name) { return median(f, name); };
    const double objects = m("objects");
    std::printf("%s: %.1f MB, %.0f objects; medians of three, wall and CPU seconds\n", file.c_str(),
                static_cast<double>(fs::file_size(file)) / 1e6, objects);
    std::printf("  %-34s %8.3f %8.3f\n", "open", m("open_s"), m("open_cpu"));
    std::printf("  %-34s %8.3f %8.3f\n", "bare split-and-from_chars loop", m("bare_read_s"),
                m("bare_read_cpu"));
    std::printf("  %-34s %8.2f %8.2f\n", "open over the bare loop",
                ratio(m("open_s"), m("bare_read_s")), ratio(m("open_cpu"), m("bare_read_cpu")));
    std::printf("peak memory: open %.0f bytes per object; open and save %.2f times open alone\n",
                objects > 0 ? m("open_rss_kb") * 1024.0 / objects : 0.0,
                ratio(m("open_save_rss_kb"), m("open_rss_kb")));
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--open") return openFile(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--bare-file") return bareFile(argv[2]);
    if (argc == 4) {
        const std::string mode = argv[1];
        const long count = std::atol(argv[3]);
        if (mode == "--read-only") return readOnly(argv[2], count);
        if (mode == "--build-write") return buildAndWrite(argv[2], count);
        if (mode == "--bare-write") return bareWrite(argv[2], count);
    }
    std::vector<long> counts;
    fs::path dir = fs::temp_directory_path();
    bool ezdxf = true;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--file" && i + 1 < argc)
            file = argv[++i];
        else if (a == "--count" && i + 1 < argc)
            counts.push_back(std::max(1L, std::atol(argv[++i])));
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--no-ezdxf")
            ezdxf = false;
        else {
            std::fprintf(stderr,
                         "usage: %s [--count N]... [--dir DIR] [--no-ezdxf]\n"
                         "       %s --file DRAWING.dxf [--dir DIR]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (!file.empty()) return measureFile(file, dir);
    if (counts.empty()) counts.push_back(300'000);
    for (long count : counts)
        if (const int status = measure(count, dir, ezdxf); status != 0) return status;
    return 0;
}
