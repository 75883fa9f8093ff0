#include "dimfile.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "acad/win32.h"
#include "textlines.h"

namespace kelda {

namespace {

constexpr std::size_t kNumberCount = 17;    // file columns 2 to 18
constexpr std::size_t kRequiredCount = 16;  // columns 2 to 17 must be present

// Converts a token that passed IsNumericText. from_chars ignores the locale,
// so a decimal comma in the host's locale cannot change the result.
double ToNumber(std::string_view token) {
    double value = 0.0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

void Report(const MessageFn& show, const std::string& message) {
    if (show) show(message);
}

enum class Reader { Routing, Nozzle };

std::string OpenFailedMessage(Reader reader, const std::string& path) {
    if (reader == Reader::Routing)
        return "无法打开该口径该压力对应的文件" + path + ",请检查该文件是否存在!";
    return "无法打开该口径该压力对应的文件" + path + "请检查该文件是否存在!";
}

std::string NotNumberMessage(Reader reader, const std::string& path, const std::string& bore,
                             std::size_t position) {
    if (reader == Reader::Routing)
        return "文件" + path + "里口径" + bore + "里的第" + std::to_string(position) +
               "列数据不是数字!";
    return "口径" + bore + "里的数据不是数字!";
}

// The relations between columns the routing reader verifies, in the order
// they are checked. Column k of the file is c[k - 2]; c[0] is already halved.
// The first text counts columns from the first number, the others count the
// bore key as column 1; the texts are shown as they have always been.
struct Relation {
    bool (*fails)(const DimValues& c);
    const char* text;
};

constexpr double Col(const DimValues& c, int column) {
    return c[static_cast<std::size_t>(column - 2)];
}

const Relation kRelations[] = {
    {[](const DimValues& c) { return Col(c, 2) > Col(c, 3); }, "第1列的数据应小于第2列!"},
    {[](const DimValues& c) { return Col(c, 2) > Col(c, 5); }, "第2列的数据应小于第5列!"},
    {[](const DimValues& c) { return Col(c, 2) > Col(c, 6); }, "第2列的数据应小于第6列!"},
    {[](const DimValues& c) { return Col(c, 8) > Col(c, 7); }, "第8列的数据应小于第7列!"},
    {[](const DimValues& c) { return Col(c, 2) > Col(c, 9); }, "第2列的数据应小于第9列!"},
    {[](const DimValues& c) { return Col(c, 9) > Col(c, 6); }, "第9列的数据应小于第6列!"},
    {[](const DimValues& c) { return 2 * Col(c, 8) > Col(c, 11); },
     "第8列的数据应小于第11列的一半!"},
    {[](const DimValues& c) { return 2 * Col(c, 8) > Col(c, 12); },
     "第8列的数据应小于第12列的一半!"},
    {[](const DimValues& c) { return 2 * Col(c, 8) > Col(c, 13); },
     "第8列的数据应小于第13列的一半!"},
    {[](const DimValues& c) { return 2 * Col(c, 8) > Col(c, 14); },
     "第8列的数据应小于第14列的一半!"},
    // A safety valve distance of 0 means "not given" and is not checked.
    {[](const DimValues& c) { return Col(c, 15) != 0 && 2 * Col(c, 8) > Col(c, 15); },
     "第8列的数据应小于第15列的一半!"},
    {[](const DimValues& c) { return 2 * Col(c, 8) > Col(c, 16); },
     "第8列的数据应小于第16列的一半!"},
};

bool ReadRow(Reader reader, const std::string& dataFolder, const std::string& pressure,
             const std::string& bore, DimValues& dest, const MessageFn& show,
             bool* hasColumn18 = nullptr) {
    const std::string path = dataFolder + pressure + ".txt";
    const FilePtr file = OpenFile(path, "r");
    if (!file) {
        Report(show, OpenFailedMessage(reader, path));
        return false;
    }
    const std::string_view separators = reader == Reader::Routing ? " \n" : " \n#,";

    detail::TextLineReader lines(file.get());
    std::string line;
    if (lines.Next(line)) {  // line 1 is the header
        while (lines.Next(line)) {
            detail::Tokenizer tokens(line, separators);
            std::string_view token;
            if (!tokens.Next(token) || token != bore) continue;

            if (hasColumn18) *hasColumn18 = false;

            for (std::size_t p = 1; p <= kNumberCount; ++p) {
                if (!tokens.Next(token)) {
                    if (p <= kRequiredCount) {
                        Report(show, "口径" + bore + "里面少数据!");
                        return false;
                    }
                    break;  // no column 18: the cap length keeps its value
                }
                if (!IsNumericText(token)) {
                    Report(show, NotNumberMessage(reader, path, bore, p));
                    return false;
                }
                dest[p - 1] = ToNumber(token);
                if (p == 1) dest[0] /= 2.0;
                if (p == kNumberCount && hasColumn18) *hasColumn18 = true;
            }

            if (reader == Reader::Routing) {
                for (const Relation& relation : kRelations) {
                    if (relation.fails(dest)) {
                        Report(show, "文件" + path + "里口径" + bore + relation.text);
                        return false;
                    }
                }
            }
            return true;
        }
    }
    Report(show, "当前压力等级里缺少口径" + bore + "的数据!");
    return false;
}

}  // namespace

std::string DataFolder() {
    const std::string program = GetModuleFileName();
    const std::size_t last = program.rfind(kPathSeparator);
    std::string folder = last == std::string::npos ? std::string() : program.substr(0, last + 1);
    folder += "velmo";
    folder += kPathSeparator;
    return folder;
}

bool IsNumericText(std::string_view token) {
    const std::size_t n = token.size();
    if (n < 1 || n > 7) return false;
    std::size_t points = 0;
    std::size_t pointAt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = token[i];
        if (c == '.') {
            ++points;
            pointAt = i;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (n >= 2 && token[0] == '0' && token[1] != '.') return false;
    if (points > 1) return false;
    if (points == 1 && pointAt + 2 != n) return false;
    return token != ".0";
}

bool ReadDimRow(const std::string& dataFolder, const std::string& pressure, const std::string& bore,
                DimValues& dest, const MessageFn& show, bool* hasColumn18) {
    return ReadRow(Reader::Routing, dataFolder, pressure, bore, dest, show, hasColumn18);
}

bool ReadNozzleDimRow(const std::string& dataFolder, const std::string& pressure,
                      const std::string& bore, DimValues& dest, const MessageFn& show) {
    return ReadRow(Reader::Nozzle, dataFolder, pressure, bore, dest, show);
}

bool CopyDimRow(const DimValues& from, DimValues& to) {
    to = from;
    return true;
}

}  // namespace kelda
