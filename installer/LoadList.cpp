#include "LoadList.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "acad/win32.h"

namespace fs = std::filesystem;

namespace {

/// Closes the file, reporting whether everything written reached it.
bool closeChecked(FilePtr file) {
    std::FILE* raw = file.release();
    const bool clean = std::ferror(raw) == 0;
    return std::fclose(raw) == 0 && clean;
}

bool createWith(const std::string& path, const std::string& entry) {
    // "x": never follow a dangling link or replace a file that appeared
    // in the meantime.
    FilePtr file = OpenFile(path, "wx");
    if (!file) return false;
    const bool written = std::fputs(entry.c_str(), file.get()) >= 0;
    return closeChecked(std::move(file)) && written;
}

/// Whether one line of text is entry (a line's '\r' before its line feed
/// aside).
bool holdsEntry(std::string_view text, std::string_view entry) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line == entry) return true;
    }
    return false;
}

}  // namespace

bool AddToLoadList(const std::string& rxPath, const std::string& entry) {
    if (entry.empty()) return false;
    const std::string path = ResolvePathNoCase(rxPath);
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found) return createWith(path, entry);
    if (type != fs::file_type::regular) return false;

    // Read whole (a regular file of a settings file's size), then replaced
    // whole: a new file beside it renamed over it, so that a link at the
    // name, hard or symbolic, is never written through.
    std::string text;
    {
        const FilePtr file = OpenFile(path, "rb");
        if (!file) return false;
        std::vector<char> buffer(std::size_t{1} << 14);
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;)
            text.append(buffer.data(), n);
        if (std::ferror(file.get())) return false;
    }
    if (holdsEntry(text, entry)) return true;
    text += "\n";
    text += entry;
    return WriteWholeFile(path, text, LinkAtName::Replace, nullptr);
}
