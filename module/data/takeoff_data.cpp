// Readers of the bore list and the material list's data files.
#include "takeoff_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

namespace kelda {

namespace {

/// One line of a data file cut into its fields.
struct Record {
    std::size_t line = 0;  // 1 for the first line of the file
    std::string text;      // the whole line, trimmed
    std::vector<std::string> fields;
};

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

/// The records of a file, comments and blank lines left out; false when
/// the file cannot be opened.
bool ReadRecords(const std::string& path, std::vector<Record>& records) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    for (std::size_t n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view text = line;
        if (n == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        text = Trim(text);
        if (text.empty() || text.front() == '#') continue;
        Record r{n, std::string(text), {}};
        for (std::size_t at = 0; at < text.size();) {
            const auto start = text.find_first_not_of(kBlanks, at);
            if (start == std::string_view::npos) break;
            const auto end = std::min(text.find_first_of(kBlanks, start), text.size());
            r.fields.emplace_back(text.substr(start, end - start));
            at = end;
        }
        records.push_back(std::move(r));
    }
    return true;
}

/// Reports a fault of a line: "文件" + path + "第" + line + "行" + what.
DataRead Fault(const MessageFn& show, const std::string& path, std::size_t line,
               const std::string& what) {
    if (show) show("文件" + path + "第" + std::to_string(line) + "行" + what);
    return DataRead::Faulty;
}

/// A whole number above 0 written plainly: digits only, no leading zero.
std::optional<int> PlainWhole(std::string_view s) {
    if (s.empty() || s.size() > 6 || s.front() == '0') return std::nullopt;
    if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

/// A length above 0 in decimal digits with at most one point inside.
bool PlainLength(std::string_view s) {
    if (s.empty() || s.size() > 12 || s.front() == '.' || s.back() == '.') return false;
    if (std::count(s.begin(), s.end(), '.') > 1) return false;
    if (!std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return false;
    double value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return std::isfinite(value) && value > 0;
}

/// Inches as the standards write bolt diameters: 1, 5/8, 1-1/8.
bool InchText(std::string_view s) {
    const auto fraction = [](std::string_view f) {
        const auto slash = f.find('/');
        return slash != std::string_view::npos && PlainWhole(f.substr(0, slash)) &&
               PlainWhole(f.substr(slash + 1));
    };
    const auto dash = s.find('-');
    if (dash != std::string_view::npos)
        return PlainWhole(s.substr(0, dash)) && fraction(s.substr(dash + 1));
    return PlainWhole(s) || fraction(s);
}

/// A metric thread: M and its diameter in millimetres.
bool ThreadText(std::string_view s) {
    return s.size() > 1 && s[0] == 'M' && PlainWhole(s.substr(1));
}

std::string Ordinal(std::size_t line) { return "第" + std::to_string(line) + "行"; }

/// Checks a record's field count: at least least, at most most.
std::optional<std::string> CountFault(const Record& r, std::size_t least, std::size_t most) {
    if (r.fields.size() < least) return std::string("的数据不全!");
    if (r.fields.size() > most) return std::string("的数据太多!");
    return std::nullopt;
}

}  // namespace

DataRead ReadBoreList(const std::string& dataFolder, std::vector<std::string>& bores,
                      const MessageFn& show) {
    const std::string path = dataFolder + kBoreListFile;
    std::vector<Record> records;
    if (!ReadRecords(path, records)) return DataRead::Missing;
    std::vector<std::string> read;
    std::map<std::string, std::size_t> seen;
    for (const Record& r : records) {
        if (r.fields.size() != 1) return Fault(show, path, r.line, "只能写一个口径!");
        if (!PlainWhole(r.fields[0])) return Fault(show, path, r.line, "的口径不是数字!");
        const auto [at, fresh] = seen.emplace(r.fields[0], r.line);
        if (!fresh) return Fault(show, path, r.line, "的口径与" + Ordinal(at->second) + "重复!");
        read.push_back(r.fields[0]);
    }
    bores = std::move(read);
    return DataRead::Read;
}

DataRead ReadPipeWalls(const std::string& dataFolder, std::map<int, PipeWall>& walls,
                       const MessageFn& show) {
    const std::string path = dataFolder + kPipeWallFile;
    std::vector<Record> records;
    if (!ReadRecords(path, records)) return DataRead::Missing;
    std::map<int, PipeWall> read;
    std::map<int, std::size_t> lineOf;
    for (const Record& r : records) {
        if (const auto fault = CountFault(r, 4, 4)) return Fault(show, path, r.line, *fault);
        const auto bore = PlainWhole(r.fields[0]);
        if (!bore) return Fault(show, path, r.line, "的口径不是数字!");
        if (!PlainLength(r.fields[1])) return Fault(show, path, r.line, "的外径不是数字!");
        if (!PlainLength(r.fields[2])) return Fault(show, path, r.line, "的壁厚不是数字!");
        const auto [at, fresh] = lineOf.emplace(*bore, r.line);
        if (!fresh) return Fault(show, path, r.line, "的口径与" + Ordinal(at->second) + "重复!");
        read[*bore] = PipeWall{r.fields[1], r.fields[2], r.fields[3]};
    }
    walls = std::move(read);
    return DataRead::Read;
}

DataRead ReadBolting(const std::string& dataFolder, BoltingTable& table, const MessageFn& show) {
    const std::string path = dataFolder + kBoltingFile;
    std::vector<Record> records;
    if (!ReadRecords(path, records)) return DataRead::Missing;
    BoltingTable read;
    std::map<std::pair<std::string, int>, std::size_t> lineOf;
    for (const Record& r : records) {
        if (const auto fault = CountFault(r, 6, 6)) return Fault(show, path, r.line, *fault);
        const auto bore = PlainWhole(r.fields[1]);
        if (!bore) return Fault(show, path, r.line, "的口径不是数字!");
        const auto count = PlainWhole(r.fields[2]);
        if (!count) return Fault(show, path, r.line, "的螺栓数量不是数字!");
        if (!InchText(r.fields[3])) return Fault(show, path, r.line, "的螺栓直径(英寸)写法不对!");
        if (!ThreadText(r.fields[4])) return Fault(show, path, r.line, "的螺纹规格应写成M16这样!");
        const auto length = PlainWhole(r.fields[5]);
        if (!length) return Fault(show, path, r.line, "的螺栓长度不是数字!");
        const auto key = std::make_pair(r.fields[0], *bore);
        const auto [at, fresh] = lineOf.emplace(key, r.line);
        if (!fresh)
            return Fault(show, path, r.line, "的压力等级和口径与" + Ordinal(at->second) + "重复!");
        read[key] = Bolting{*count, r.fields[3], r.fields[4], *length};
    }
    table = std::move(read);
    return DataRead::Read;
}

DataRead ReadMaterials(const std::string& dataFolder, MaterialTable& table, const MessageFn& show) {
    const std::string path = dataFolder + kMaterialFile;
    std::vector<Record> records;
    if (!ReadRecords(path, records)) return DataRead::Missing;
    MaterialTable read;
    std::map<std::pair<std::string, std::string>, std::size_t> lineOf;
    for (const Record& r : records) {
        if (const auto fault = CountFault(r, 3, r.fields.size()))
            return Fault(show, path, r.line, *fault);
        const std::string& part = r.fields[1];
        if (std::find(std::begin(kMaterialParts), std::end(kMaterialParts), part) ==
            std::end(kMaterialParts)) {
            std::string parts;
            for (const char* p : kMaterialParts)
                parts += (parts.empty() ? "" : "、") + std::string(p);
            return Fault(show, path, r.line, "的" + part + "不是" + parts + "之一!");
        }
        const auto key = std::make_pair(r.fields[0], part);
        const auto [at, fresh] = lineOf.emplace(key, r.line);
        if (!fresh)
            return Fault(show, path, r.line, "的压力等级和项目与" + Ordinal(at->second) + "重复!");
        // The material: the rest of the line after the part, as written.
        std::string_view rest = r.text;
        for (int i = 0; i < 2; ++i) {
            rest.remove_prefix(rest.find_first_not_of(kBlanks));
            rest.remove_prefix(std::min(rest.find_first_of(kBlanks), rest.size()));
        }
        read[key] = std::string(Trim(rest));
    }
    table = std::move(read);
    return DataRead::Read;
}

}  // namespace kelda
