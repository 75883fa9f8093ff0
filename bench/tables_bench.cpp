// Drawings with many table records: reading a file of N layers or N blocks,
// saving N entities each on a layer of its own, LAYER Make with a list of N
// names, and a TEXT of N characters outside the BMP saved and read back.
// Each should grow linearly with N (a table searched line by line for each
// name makes them quadratic).
//
//   tables_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Sizes 25,000 and 100,000 (10,000 in the small run of the tests).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "acdxf/dxf.h"
#include "achost/host.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("kelda-tables-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::unique_ptr<host::Host> makeHost(const std::string& script = "") {
    host::Host::Options o;
    o.keepJournal = false;
    o.keepTranscript = false;
    o.recoveryFolder = scratch().string();
    return std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("bench", script), o);
}

std::string layerName(long i) { return "L" + std::to_string(i); }

// A file with n layers, each holding one line, or n blocks each inserted once.
fs::path fileOf(long n, bool blocks) {
    const fs::path file =
        scratch() / ((blocks ? "blocks-" : "layers-") + std::to_string(n) + ".dxf");
    if (fs::exists(file)) return file;
    auto d = host::Drawing::createDefault();
    for (long i = 0; i < n; ++i) {
        if (blocks) {
            host::Block& b = d->addBlock("B" + std::to_string(i));
            b.entities.push_back(host::Entity{});
            b.entities.back().geom = host::LineGeom{{0, 0, 0}, {1, 1, 0}};
            host::InsertGeom insert;
            insert.block = "B" + std::to_string(i);
            insert.position = {static_cast<double>(i), 0, 0};
            d->addEntity(insert);
        } else {
            d->addLayer(layerName(i));
            d->setCurrentLayer(layerName(i));
            const double x = static_cast<double>(i);
            d->addEntity(host::LineGeom{{x, 0, 0}, {x, 1, 0}});
        }
    }
    host::writeDxf(*d, file.string());
    return file;
}

void readLayers(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0), false);
    for (auto _ : state) benchmark::DoNotOptimize(host::readDxf(file.string()));
}

void readBlocks(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0), true);
    for (auto _ : state) benchmark::DoNotOptimize(host::readDxf(file.string()));
}

void saveEntityLayers(benchmark::State& state) {
    auto d = host::readDxf(fileOf(state.range(0), false).string());
    const std::string out = (scratch() / "saved.dxf").string();
    for (auto _ : state) host::writeDxf(*d, out);
}

void layerMakeList(benchmark::State& state) {
    std::string list;
    for (long i = 0; i < state.range(0); ++i) list += (i ? "," : "") + layerName(i);
    for (auto _ : state) {
        state.PauseTiming();
        auto h = makeHost("LAYER\nN\n" + list + "\n\n");
        state.ResumeTiming();
        h->run();
    }
}

void longNonBmpText(benchmark::State& state) {
    std::string text;
    for (long i = 0; i < state.range(0); ++i) text += "\xF0\x9F\x98\x80";  // U+1F600
    const std::string out = (scratch() / "text.dxf").string();
    for (auto _ : state) {
        auto d = host::Drawing::createDefault();
        host::TextGeom t;
        t.text = text;
        t.height = 2.5;
        d->addEntity(t);
        host::writeDxf(*d, out);
        benchmark::DoNotOptimize(host::readDxf(out));
    }
}

}  // namespace

BENCHMARK(readLayers)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(readBlocks)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(saveEntityLayers)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(layerMakeList)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(longNonBmpText)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
