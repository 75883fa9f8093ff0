// Editing a large drawing: erasing and moving a tenth of its entities and
// undoing that, picking and snapping, and the memory the undo log takes.
//
//   edit_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each benchmark runs on drawings of 10,000 and 1,000,000 lines (a grid, as
// a large plan has them); the selection is every tenth line.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "achost/host.h"
#include "bench_common.h"

namespace {

struct Fixture {
    std::unique_ptr<host::Host> host;
    std::vector<std::uint64_t> tenth;
};

// One host per size, built once: the drawing is made outside any command,
// so the undo log starts empty.
Fixture& fixture(long count) {
    static std::map<long, Fixture> all;
    auto it = all.find(count);
    if (it != all.end()) return it->second;
    Fixture& f = all[count];
    host::Host::Options options;
    options.keepJournal = false;
    f.host =
        std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", ""), options);
    host::Drawing& d = f.host->drawing();
    bench::addBenchLines(d, count);
    for (long i = 0; i < count; i += 10)
        f.tenth.push_back(d.entities()[static_cast<std::size_t>(i)].handle);
    d.entitiesNear(0, 0, 1, 1);  // build the spatial index
    return f;
}

void erase(host::Drawing& d, const std::vector<std::uint64_t>& handles) {
    d.beginCommand("ERASE");
    d.eraseEntities(handles);
    d.endCommand();
}

void move(host::Drawing& d, const std::vector<std::uint64_t>& handles) {
    d.beginCommand("MOVE");
    std::vector<host::Entity> moved;
    moved.reserve(handles.size());
    for (auto h : handles) {
        moved.push_back(*d.findEntity(h));
        auto& l = std::get<host::LineGeom>(moved.back().geom);
        l.a.x += 0.5;
        l.b.x += 0.5;
    }
    d.replaceEntities(std::move(moved));
    d.endCommand();
}

void BM_EraseTenth(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    for (auto _ : state) {
        erase(d, f.tenth);
        state.PauseTiming();
        d.undoStep();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(f.tenth.size());
}

void BM_UndoEraseTenth(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    for (auto _ : state) {
        state.PauseTiming();
        erase(d, f.tenth);
        state.ResumeTiming();
        d.undoStep();
    }
}

void BM_MoveTenth(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    for (auto _ : state) {
        move(d, f.tenth);
        state.PauseTiming();
        d.undoStep();
        state.ResumeTiming();
    }
}

void BM_UndoMoveTenth(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    for (auto _ : state) {
        state.PauseTiming();
        move(d, f.tenth);
        state.ResumeTiming();
        d.undoStep();
    }
}

void BM_Pick(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> x(0, 1500),
        y(0, 2.25 * static_cast<double>(state.range(0)) / 1000);
    std::size_t hits = 0;
    for (auto _ : state) {
        const ads_point p{x(rng), y(rng), 0};
        hits += f.host->pickEntity(p, 1.0) != 0;
    }
    state.counters["hit_rate"] =
        benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}

void BM_Snap(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Host& h = *f.host;
    h.drawing().setHeaderVar("OSMODE", 1 | 2 | 4 | 16 | 32 | 128 | 512);
    // A working view 300 units high: the aperture (10 pixels) is 2.5 units.
    h.drawing().setView(host::View{{750, 750, 0}, 300, 1.5});
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> x(0, 1500),
        y(0, 2.25 * static_cast<double>(state.range(0)) / 1000);
    const ads_point base{0, 0, 0};
    for (auto _ : state) {
        ads_point out;
        const std::string line = "pick " + std::to_string(x(rng)) + "," + std::to_string(y(rng));
        benchmark::DoNotOptimize(h.interpretPoint(line, &base, true, out));
    }
}

// The log's memory after erasing a tenth, and after moving a tenth.
void BM_UndoLogBytes(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    double eraseBytes = 0, moveBytes = 0;
    for (auto _ : state) {
        erase(d, f.tenth);
        eraseBytes = static_cast<double>(d.undoMemory());
        d.undoStep();
        d.clearUndo();
        move(d, f.tenth);
        moveBytes = static_cast<double>(d.undoMemory());
        d.undoStep();
        d.clearUndo();
    }
    const double n = static_cast<double>(f.tenth.size());
    state.counters["erase_bytes_per_entity"] = eraseBytes / n;
    state.counters["move_bytes_per_entity"] = moveBytes / n;
    state.counters["erase_MB"] = eraseBytes / 1e6;
    state.counters["move_MB"] = moveBytes / 1e6;
}

}  // namespace

// Erase and undo over a hundredfold range of sizes, for their growth.
BENCHMARK(BM_EraseTenth)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(300000)
    ->Arg(3000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoEraseTenth)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(300000)
    ->Arg(3000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMoveTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pick)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snap)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoLogBytes)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
