// A long pipe route drawn by the add-on through the host program and saved:
// a staircase of N legs (a bend at every corner, a flanged gate valve on
// every tenth leg), run as a script by cadhost with its transcript going to
// a file, against the least a save of the same bytes costs (writing them to
// a new file and syncing it). Medians of three runs, wall and CPU time
// (getrusage of the child). --keep leaves the script, the saved drawing and
// the transcript in DIR (to compare two builds' output).
//
//   route_bench [--legs N] [--dir DIR] [--cadhost PATH] [--keep]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median3(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuOf(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuOf(u);
}

/// The route: start at the origin, then for each leg the corner it ends at
/// and a point along the next leg (which makes the bend); every tenth leg
/// gets a gate valve half way along.
std::string routeScript(long legs) {
    std::ostringstream s;
    // The route dialog, then the drawing scale (1:100) it asks for first.
    s << "KELDA\nselect 17003 100\nclick 17000\ntype 17067 100\nclick 1\n0,0\n";
    const auto corner = [](long k, long& x, long& y) {
        x = (k + 1) / 2 * 3000;
        y = k / 2 * 3000;
    };
    for (long k = 1; k <= legs; ++k) {
        long x = 0, y = 0, nx = 0, ny = 0;
        corner(k, x, y);
        corner(k + 1, nx, ny);
        s << x << ',' << y << '\n' << nx << ',' << ny << '\n';
        if (k % 10 == 0)
            s << "\nselect 17003 闸阀\nclick 17004\n"
              << (x + nx) / 2 << ',' << (y + ny) / 2 << '\n';
    }
    s << "ESC\n";
    return s.str();
}

struct Run {
    double wall = 0, cpu = 0;
    bool ok = false;
};

Run runHost(const std::string& cadhost, const fs::path& script, const fs::path& saved,
            const fs::path& output) {
    Run r;
    fs::remove(saved);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<std::string> args{cadhost, "--save", saved.string(), script.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid) return r;
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = cpuOf(u);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(saved);
    return r;
}

/// Writes bytes to a new file and syncs it, as a save must at least do.
Run writeBytes(const std::string& bytes, const fs::path& path) {
    Run r;
    const auto t0 = Clock::now();
    const double c0 = selfCpu();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return r;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    r.ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = selfCpu() - c0;
    fs::remove(path);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    long legs = 10'000;
    fs::path dir = fs::temp_directory_path();
    std::string cadhost = KELDA_CADHOST;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--legs" && i + 1 < argc)
            legs = std::atol(argv[++i]);
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--cadhost" && i + 1 < argc)
            cadhost = argv[++i];
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--legs N] [--dir DIR] [--cadhost PATH] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }
    if (legs < 2) legs = 2;
    const std::string tag = "kelda-route-" + std::to_string(::getpid());
    const fs::path script = dir / (tag + ".scr"), saved = dir / (tag + ".dxf"),
                   output = dir / (tag + ".out"), bare = dir / (tag + "-bare.dxf");
    {
        std::ofstream out(script, std::ios::binary);
        out << routeScript(legs);
    }

    std::vector<double> walls, cpus, bareWalls, bareCpus;
    std::string bytes;
    for (int run = 0; run < 3; ++run) {
        const Run r = runHost(cadhost, script, saved, output);
        if (!r.ok) {
            std::fprintf(stderr, "the route run failed; its output is in %s\n", output.c_str());
            return 1;
        }
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        if (bytes.empty()) {
            std::ifstream in(saved, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            bytes = s.str();
        }
        const Run b = writeBytes(bytes, bare);
        if (!b.ok) {
            std::fprintf(stderr, "cannot write %s\n", bare.c_str());
            return 1;
        }
        bareWalls.push_back(b.wall);
        bareCpus.push_back(b.cpu);
    }
    const double transcriptMb = static_cast<double>(fs::file_size(output)) / 1e6;
    if (keep) {
        std::printf("kept %s, %s and %s\n", script.c_str(), saved.c_str(), output.c_str());
    } else {
        fs::remove(script);
        fs::remove(saved);
        fs::remove(output);
    }

    const double wall = median3(walls), cpu = median3(cpus);
    const double bareWall = median3(bareWalls), bareCpu = median3(bareCpus);
    std::printf("legs                  %ld (a bend at each corner, a valve every tenth)\n", legs);
    std::printf("saved drawing         %.1f MB  transcript %.1f MB\n",
                static_cast<double>(bytes.size()) / 1e6, transcriptMb);
    std::printf("route, saved          wall %.3f s  CPU %.3f s\n", wall, cpu);
    std::printf("write+sync its bytes  wall %.3f s  CPU %.3f s\n", bareWall, bareCpu);
    std::printf("route / bytes         wall %.1f  CPU %.1f\n", wall / bareWall,
                bareCpu > 0 ? cpu / bareCpu : 0.0);
    return 0;
}
