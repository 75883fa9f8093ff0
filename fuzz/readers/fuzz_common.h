// Helpers shared by the reader fuzzers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelda::fuzz {

/// Bores the fuzzers ask for: the dialog's series and a few that are not.
inline const std::vector<std::string>& Bores() {
    static const std::vector<std::string> bores = {
        "6",   "8",   "10",  "15",   "20",   "25",  "32",  "40",    "50",  "65",  "80",
        "100", "125", "150", "200",  "250",  "300", "350", "400",   "450", "500", "550",
        "600", "650", "700", "1000", "3400", "0",   "-1",  "100.0", "",    "1 0"};
    return bores;
}

/// A scratch data folder for the whole fuzzing run, removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelda-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Folder() const { return path_.string() + "/"; }
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }

private:
    std::filesystem::path path_;
};

inline ScratchFolder& Scratch() {
    static ScratchFolder folder;
    return folder;
}

/// Stops the run when a property of the readers does not hold.
inline void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace kelda::fuzz
