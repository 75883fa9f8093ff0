// A scratch data folder for reader tests, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelda::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelda-data-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a scratch folder";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder as the readers take it: with a trailing separator.
    std::string Folder() const { return path_.string() + "/"; }

    /// Writes content byte for byte into the file name of the folder.
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << name;
    }

private:
    std::filesystem::path path_;
};

/// Collects the messages a reader shows.
struct Messages {
    std::vector<std::string> shown;
    std::function<void(const std::string&)> Fn() {
        return [this](const std::string& m) { shown.push_back(m); };
    }
};

}  // namespace kelda::test
