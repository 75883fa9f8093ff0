// What the benchmarks share: the drawing they measure (N short lines,
// 1,000 a row, as ezdxf_bench.py draws them) and the process's CPU clock.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "acdrawing/drawing.h"

namespace bench {

/// The i-th line of the benchmark drawing.
inline host::LineGeom benchLine(long i) {
    const double x = static_cast<double>(i % 1000) * 1.5;
    const double y = static_cast<double>(i / 1000) * 2.25;
    return host::LineGeom{{x, y, 0}, {x + 1.25, y + 0.75, 0}};
}

/// Adds the first count lines of the benchmark drawing.
inline void addBenchLines(host::Drawing& d, long count) {
    for (long i = 0; i < count; ++i) d.addEntity(benchLine(i));
}

/// CPU time of the process so far (user and system), in seconds.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// The median of the figures (the upper one of an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
