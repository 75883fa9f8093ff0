// The installer's entry in acad.rx: any file contents and any entry. The
// file afterwards starts with everything it held and holds the entry on a
// line of its own; a file that held the entry is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LoadList.h"

namespace {

std::filesystem::path Scratch() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelda-fuzz-rx-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HoldsLine(const std::string& text, const std::string& entry) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == entry) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// First byte: the entry's length; then the entry (a path: no line ends, no
// zero bytes); the rest is acad.rx as found.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t n = std::min<std::size_t>(data[0], size - 1);
    std::string entry(reinterpret_cast<const char*>(data + 1), n);
    if (entry.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return 0;
    const std::string before(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
    const std::filesystem::path rx = Scratch() / "acad.rx";
    {
        std::ofstream out(rx, std::ios::binary | std::ios::trunc);
        out << before;
    }
    const bool ok = AddToLoadList(rx.string(), entry);
    const std::string after = ReadAll(rx);
    if (after.compare(0, before.size(), before) != 0) std::abort();  // something was lost
    if (ok && !entry.empty() && !HoldsLine(after, entry)) std::abort();
    if (ok && HoldsLine(before, entry) && !entry.empty() && after != before) std::abort();
    return 0;
}
