#include "teefile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "acad/win32.h"
#include "textlines.h"

namespace kelda {

namespace {

void Report(const MessageFn& show, const std::string& message) {
    if (show) show(message);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading number of text, as atof reads it; 0 when there is none or it
// is not a finite number.
double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

// A decimal integer as atoi reads it, clamped to the range of int.
int LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

enum class Scan { NoFile, NotFound, Found };

struct TeeScan {
    Scan result = Scan::NotFound;
    std::string mainKey;
    double run = 0;
    double branch = 0;
};

// Reads tee.txt for the pair (a, b) and shows the message for a missing file
// or a missing pair.
TeeScan ScanTeeFile(const std::string& dataFolder, int a, int b, const MessageFn& show) {
    TeeScan scan;
    const int mainBore = std::max(a, b);
    const int branch = std::min(a, b);
    scan.mainKey = std::to_string(mainBore);
    const std::string runKey = scan.mainKey + "X" + scan.mainKey;
    const std::string queryKey = scan.mainKey + "X" + std::to_string(branch);

    const FilePtr file = OpenFile(dataFolder + "tee.txt", "r");
    if (!file) {
        Report(show, "无法打开和三通有关的数据文件!");
        scan.result = Scan::NoFile;
        return scan;
    }

    detail::TextLineReader lines(file.get());
    std::string line;
    bool found = false;
    if (lines.Next(line)) {  // line 1 is the header
        while (!found && lines.Next(line)) {
            detail::Tokenizer tokens(line, " ");
            std::string_view token;
            if (!tokens.Next(token) || token != scan.mainKey) continue;
            while (tokens.Next(token)) {
                const std::size_t colon = token.find(':');
                if (colon == std::string_view::npos) continue;
                const std::string_view key = token.substr(0, colon);
                const std::string_view value = token.substr(colon + 1);
                if (key == runKey) scan.run = LeadingNumber(value);
                if (key == queryKey) {
                    scan.branch = LeadingNumber(value);
                    found = true;
                }
            }
        }
    }
    if (!found) {
        Report(show, "口径" + scan.mainKey + "里的没有你所选择管件的数据!");
        return scan;
    }
    scan.result = Scan::Found;
    return scan;
}

}  // namespace

TeeValues LookupTee(const std::string& dataFolder, int a, int b, const MessageFn& show) {
    const TeeScan scan = ScanTeeFile(dataFolder, a, b, show);
    if (scan.result != Scan::Found) return {};
    if (scan.run == 0 || scan.branch == 0) {
        Report(show, "口径" + scan.mainKey + "里的三通数据有问题!");
        return {};
    }
    return {true, scan.run, scan.branch};
}

double LookupTeeBranch(const std::string& dataFolder, int bore, const std::string& otherSizeText,
                       const MessageFn& show) {
    const TeeScan scan = ScanTeeFile(dataFolder, bore, LeadingInteger(otherSizeText), show);
    return scan.result == Scan::Found ? scan.branch : 0.0;
}

}  // namespace kelda
