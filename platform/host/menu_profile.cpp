// The menus a user has loaded, kept in the user's profile from one session
// to the next, as hosts of this kind keep them: a group loaded with MENULOAD
// comes back at the next start, with its pull-downs where they were on the
// menu bar, until MENUUNLOAD.
#include <filesystem>
#include <sstream>

#include "acdialog/file_read.h"
#include "acdialog/file_replace.h"
#include "achost/aliases.h"
#include "achost/host.h"

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr const char* kProfileName = "menus";

}  // namespace

std::string Host::menuProfile() const {
    const std::string folder =
        options_.configFolder.empty() ? userConfigFolder() : options_.configFolder;
    return folder.empty() ? std::string() : (fs::path(folder) / kProfileName).string();
}

void Host::rememberMenus() {
    if (!options_.keepProfile) return;
    const std::string file = menuProfile();
    if (file.empty()) return;
    std::error_code made;
    fs::create_directories(fs::path(file).parent_path(), made);
    std::string text = "# The menus loaded in cadhost, loaded again at its next start.\n";
    for (const auto& g : menus_.groups())
        if (!g.file.empty()) text += "menu " + fs::absolute(g.file).string() + "\n";
    for (const auto& b : menus_.bar())
        if (!b.group.empty())
            text += "bar " + std::to_string(b.position) + " " + b.group + " " + b.section + "\n";
    std::string error;
    if (!replaceFileContents(file, text.data(), text.size(), &error, ReplaceMode::ThisName))
        message("The loaded menus were not kept for the next session: " + error + ".");
}

void Host::restoreMenus() {
    if (!options_.keepProfile) return;
    const std::string file = menuProfile();
    std::error_code ec;
    if (file.empty() || !fs::exists(fs::symlink_status(file, ec))) return;
    std::string text;
    try {
        text = readRegularFile(file);
    } catch (const FileReadError& e) {
        message(std::string("The menus of the last session were not loaded: ") + e.what() + ".");
        return;
    }
    bool dropped = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("menu ", 0) == 0) {
            const std::string path = line.substr(5);
            std::string error;
            try {
                auto group = MenuModel::parse(readRegularFile(path), path, &error);
                if (group) {
                    const std::string name = toUpperAscii(group->name);
                    if (menus_.load(std::move(*group))) restoredMenus_.insert(name);
                    continue;
                }
            } catch (const FileReadError& e) {
                error = e.what();
            }
            message("The menu " + path + " of the last session was not loaded: " + error + ".");
            dropped = true;
        } else if (line.rfind("bar ", 0) == 0) {
            std::istringstream words(line.substr(4));
            std::string position, group, section, error;
            if (words >> position >> group >> section &&
                !menus_.apply("P" + position + "=+" + group + "." + section, &error))
                dropped = true;
        }
    }
    if (dropped) rememberMenus();  // what could not be loaded is not tried again
}

}  // namespace host
