#include "LoadList.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

/// Reads the list line by line and tells whether one line is entry. Lines
/// are read in pieces of at most 499 bytes; a line longer than that is
/// compared as a whole, never piece by piece, so neither a piece of a long
/// line nor a long entry split across pieces is mistaken.
bool holdsEntry(std::FILE* file, const std::string& entry, bool& readError) {
    char buffer[500];
    std::string line;
    bool tooLong = false;  // the line is already longer than entry could be
    bool pending = false;  // bytes of an unfinished line have been read
    bool found = false;
    auto finishLine = [&] {
        if (!tooLong) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line == entry) found = true;
        }
        line.clear();
        tooLong = false;
        pending = false;
    };
    for (;;) {
        // fgets leaves bytes after its terminator alone: with the buffer
        // filled beforehand the last zero byte ends the piece, even when
        // the piece itself holds zero bytes.
        std::memset(buffer, '\n', sizeof buffer);
        if (!std::fgets(buffer, sizeof buffer, file)) break;
        std::size_t length = sizeof buffer - 1;
        while (length > 0 && buffer[length] != '\0') --length;
        const bool lineEnds = length > 0 && buffer[length - 1] == '\n';
        const std::size_t bytes = lineEnds ? length - 1 : length;
        if (!tooLong) {
            if (line.size() + bytes > entry.size() + 1)  // room for a '\r'
                tooLong = true;
            else
                line.append(buffer, bytes);
        }
        pending = true;
        if (lineEnds) finishLine();
    }
    readError = std::ferror(file) != 0;
    if (pending) finishLine();
    return found;
}

}  // namespace

bool AddToLoadList(const std::string& rxPath, const std::string& entry) {
    if (entry.empty()) return false;
    const std::string path = ResolvePathNoCase(rxPath);
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found) return createWith(path, entry);
    if (type != fs::file_type::regular) return false;

    FilePtr file = OpenFile(path, "r+b");
    if (!file) return false;
    bool readError = false;
    if (holdsEntry(file.get(), entry, readError))
        return closeChecked(std::move(file)) && !readError;
    if (readError) return false;
    // Switching from reading to writing needs a positioning call.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const bool written =
        std::fputs("\n", file.get()) >= 0 && std::fputs(entry.c_str(), file.get()) >= 0;
    return closeChecked(std::move(file)) && written;
}
