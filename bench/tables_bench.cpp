// Drawings with many table records: reading a file of N layers or N blocks,
// saving N entities each on a layer of its own, LAYER Make with a list of N
// names, a TEXT of N characters outside the BMP saved and read back, a file
// of N text styles each with a text in it read and saved, and a dictionary
// of N entries (and N dictionaries of one) read and saved, of the host's own
// xrecords and of objects another program wrote that the host keeps.
// Each should grow linearly with N (a table searched line by line for each
// name makes them quadratic).
//
//   tables_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Sizes 25,000 and 100,000 (10,000 in the small run of the tests).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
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

// A file with n text styles, each with a text in it.
fs::path stylesFile(long n) {
    const fs::path file = scratch() / ("styles-" + std::to_string(n) + ".dxf");
    if (fs::exists(file)) return file;
    auto d = host::Drawing::createDefault();
    for (long i = 0; i < n; ++i) {
        const std::string name = "S" + std::to_string(i);
        d->addKeptRecord(host::KeptRecord{
            "STYLE", name, {{2, name}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {3, "txt"}}});
        host::TextGeom t;
        t.text = name;
        t.style = name;
        t.position = {static_cast<double>(i), 0, 0};
        d->addEntity(t);
    }
    host::writeDxf(*d, file.string());
    return file;
}

void readStyles(benchmark::State& state) {
    const fs::path file = stylesFile(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(host::readDxf(file.string()));
}

void saveStyles(benchmark::State& state) {
    auto d = host::readDxf(stylesFile(state.range(0)).string());
    const std::string out = (scratch() / "saved-styles.dxf").string();
    for (auto _ : state) host::writeDxf(*d, out);
}

// A file whose named-object dictionary holds a dictionary of n xrecords
// (nested: false) or n dictionaries of one xrecord each (nested: true).
fs::path dictionaryFile(long n, bool nested) {
    const fs::path file =
        scratch() / ((nested ? "dictionaries-" : "dictionary-") + std::to_string(n) + ".dxf");
    if (fs::exists(file)) return file;
    auto d = host::Drawing::createDefault();
    AcDbDictionary* root = nullptr;
    d->getNamedObjectsDictionary(root, AcDb::kForWrite);
    auto* big = new AcDbDictionary;
    AcDbObjectId id;
    root->setAt("KELDA_BENCH", big, id);
    resbuf item;
    item.restype = 1;
    item.resval.rstring = "value";
    item.rbnext = nullptr;
    for (long i = 0; i < n; ++i) {
        const std::string name = "E" + std::to_string(i);
        AcDbDictionary* owner = big;
        if (nested) {
            owner = new AcDbDictionary;
            big->setAt(name.c_str(), owner, id);
        }
        auto* x = new AcDbXrecord;
        owner->setAt(name.c_str(), x, id);
        x->setFromRbChain(item);
        x->close();
        if (nested) owner->close();
    }
    big->close();
    root->close();
    host::writeDxf(*d, file.string());
    return file;
}

// A file from another program whose dictionary lists n objects of a kind
// the host keeps as they came (nested: n dictionaries listing one each).
fs::path keptObjectsFile(long n, bool nested) {
    const fs::path file =
        scratch() / ((nested ? "kept-nested-" : "kept-") + std::to_string(n) + ".dxf");
    if (fs::exists(file)) return file;
    const auto hex = [](long h) {
        char b[24];
        std::snprintf(b, sizeof b, "%lX", h);
        return std::string(b);
    };
    std::ofstream out(file, std::ios::binary);
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
           "0\nSECTION\n2\nOBJECTS\n"
           "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nKELDA_KEPT\n350\nD\n"
           "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n";
    // Handles: the listed objects from 0x100, their dictionaries after them.
    const long first = 0x100, dicts = first + n;
    for (long i = 0; i < n; ++i)
        out << "3\nE" << i << "\n350\n" << hex(nested ? dicts + i : first + i) << "\n";
    for (long i = 0; i < n; ++i) {
        const std::string owner = nested ? hex(dicts + i) : "D";
        if (nested)
            out << "0\nDICTIONARY\n5\n"
                << owner << "\n330\nD\n100\nAcDbDictionary\n3\nS\n350\n"
                << hex(first + i) << "\n";
        out << "0\nSCALE\n5\n"
            << hex(first + i) << "\n330\n"
            << owner << "\n100\nAcDbScale\n300\n1:" << i << "\n140\n1.0\n141\n"
            << i << ".0\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return file;
}

void readKeptObjects(benchmark::State& state) {
    const fs::path file = keptObjectsFile(state.range(1), state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(host::readDxf(file.string()));
}

void saveKeptObjects(benchmark::State& state) {
    auto d = host::readDxf(keptObjectsFile(state.range(1), state.range(0) != 0).string());
    const std::string out = (scratch() / "saved-kept.dxf").string();
    for (auto _ : state) host::writeDxf(*d, out);
}

void readDictionary(benchmark::State& state) {
    const fs::path file = dictionaryFile(state.range(1), state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(host::readDxf(file.string()));
}

void saveDictionary(benchmark::State& state) {
    auto d = host::readDxf(dictionaryFile(state.range(1), state.range(0) != 0).string());
    const std::string out = (scratch() / "saved-dictionary.dxf").string();
    for (auto _ : state) host::writeDxf(*d, out);
}

}  // namespace

BENCHMARK(readLayers)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(readBlocks)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(saveEntityLayers)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(layerMakeList)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(longNonBmpText)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(readStyles)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(saveStyles)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Sizes last, as the small run in the tests picks them.
BENCHMARK(readDictionary)
    ->ArgsProduct({{0, 1}, {10000, 25000, 100000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(saveDictionary)
    ->ArgsProduct({{0, 1}, {10000, 25000, 100000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(readKeptObjects)
    ->ArgsProduct({{0, 1}, {10000, 25000, 100000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(saveKeptObjects)
    ->ArgsProduct({{0, 1}, {10000, 25000, 100000}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
