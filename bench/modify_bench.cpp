// The modify commands on a large drawing: ROTATE, SCALE and MIRROR of a
// tenth of it as an add-on issues them (the window selection included),
// the undo of each, and TRIM and EXTEND picks that find their edges
// through the spatial index.
//
//   modify_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The drawings hold 10,000 and 1,000,000 lines in a grid of rows of a
// thousand; the window takes a tenth of the rows.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

#include "achost/host.h"
#include "bench_common.h"

namespace {

struct Fixture {
    std::unique_ptr<host::Host> host;
    ads_point low{}, high{};  // the window round a tenth of the lines
};

Fixture& fixture(long count) {
    static std::map<long, Fixture> all;
    auto it = all.find(count);
    if (it != all.end()) return it->second;
    Fixture& f = all[count];
    host::Host::Options options;
    options.keepJournal = false;
    options.keepTranscript = false;
    f.host =
        std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", ""), options);
    host::Drawing& d = f.host->drawing();
    bench::addBenchLines(d, count);
    const long rows = count / 1000;
    f.low = ads_point{-1, -1, 0};
    f.high = ads_point{1501, static_cast<double>(rows / 10) * 2.25 - 0.5, 0};
    d.entitiesNear(0, 0, 1, 1);  // build the spatial index
    // CMDECHO 0: an add-on's command lines are not echoed.
    f.host->issueCommand({CommandArg("CMDECHO"), CommandArg("0")});
    return f;
}

std::vector<CommandArg> command(const Fixture& f, const char* name,
                                std::initializer_list<CommandArg> rest) {
    std::vector<CommandArg> args{CommandArg(name), CommandArg("W"), CommandArg(f.low),
                                 CommandArg(f.high), CommandArg("")};
    args.insert(args.end(), rest);
    return args;
}

void run(benchmark::State& state, const std::vector<CommandArg>& args, bool timeUndo) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    for (auto _ : state) {
        if (timeUndo) state.PauseTiming();
        if (f.host->issueCommand(args) != RTNORM) state.SkipWithError("the command failed");
        if (timeUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        d.undoStep();
        if (!timeUndo) state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(state.range(0) / 10);
}

void BM_RotateTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state, command(f, "ROTATE", {CommandArg(ads_point{700, 100, 0}), CommandArg(30.0)}), false);
}
void BM_UndoRotateTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state, command(f, "ROTATE", {CommandArg(ads_point{700, 100, 0}), CommandArg(30.0)}), true);
}
void BM_ScaleTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state, command(f, "SCALE", {CommandArg(ads_point{700, 100, 0}), CommandArg(1.5)}), false);
}
void BM_UndoScaleTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state, command(f, "SCALE", {CommandArg(ads_point{700, 100, 0}), CommandArg(1.5)}), true);
}
// MIRROR that keeps the source (a copy of each) and that erases it (in place).
void BM_MirrorCopyTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state,
        command(f, "MIRROR",
                {CommandArg(ads_point{0, -10, 0}), CommandArg(ads_point{1500, -10, 0}),
                 CommandArg("N")}),
        false);
}
void BM_UndoMirrorCopyTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state,
        command(f, "MIRROR",
                {CommandArg(ads_point{0, -10, 0}), CommandArg(ads_point{1500, -10, 0}),
                 CommandArg("N")}),
        true);
}
void BM_MirrorInPlaceTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state,
        command(f, "MIRROR",
                {CommandArg(ads_point{0, -10, 0}), CommandArg(ads_point{1500, -10, 0}),
                 CommandArg("Y")}),
        false);
}
void BM_UndoMirrorInPlaceTenth(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    run(state,
        command(f, "MIRROR",
                {CommandArg(ads_point{0, -10, 0}), CommandArg(ads_point{1500, -10, 0}),
                 CommandArg("Y")}),
        true);
}

// One TRIM and one EXTEND pick with every object an edge: the edges of the
// picked line are looked up near it. The grid's lines touch no other, so a
// line of its own is laid across one of them for the pick.
void BM_TrimPick(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    d.beginCommand("LINE");
    const std::uint64_t lone = d.addEntity(host::LineGeom{{300.5, -1, 0}, {300.5, 3, 0}}).handle;
    d.endCommand();
    const std::vector<CommandArg> args{CommandArg("TRIM"), CommandArg(""),
                                       CommandArg(ads_point{300.5, 2.8, 0}), CommandArg("")};
    // The first query after the benchmarks before rebuilds what their
    // undos left to rebuild: not timed.
    f.host->issueCommand(args);
    d.undoStep();
    for (auto _ : state) {
        if (f.host->issueCommand(args) != RTNORM ||
            std::get<host::LineGeom>(std::as_const(d).findEntity(lone)->geom).b.y > 2.6)
            state.SkipWithError("TRIM failed");
        state.PauseTiming();
        d.undoStep();
        state.ResumeTiming();
    }
    d.undoStep();
}
void BM_ExtendPick(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    host::Drawing& d = f.host->drawing();
    d.beginCommand("LINE");
    const std::uint64_t lone = d.addEntity(host::LineGeom{{1499.5, 3, 0}, {1499.5, 5, 0}}).handle;
    d.endCommand();
    // The lone line goes down until it meets the grid's last line of the
    // second row.
    const std::vector<CommandArg> args{CommandArg("EXTEND"), CommandArg(""),
                                       CommandArg(ads_point{1499.5, 3.2, 0}), CommandArg("")};
    f.host->issueCommand(args);
    d.undoStep();
    for (auto _ : state) {
        if (f.host->issueCommand(args) != RTNORM ||
            std::get<host::LineGeom>(std::as_const(d).findEntity(lone)->geom).a.y > 2.9)
            state.SkipWithError("EXTEND failed");
        state.PauseTiming();
        d.undoStep();
        state.ResumeTiming();
    }
    d.undoStep();
}

}  // namespace

BENCHMARK(BM_RotateTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRotateTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoScaleTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorCopyTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMirrorCopyTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorInPlaceTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMirrorInPlaceTenth)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPick)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtendPick)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
