// Command aliases read from acad.pgp files.
#include "achost/aliases.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "acdrawing/drawing.h"
#include "text_util.h"

namespace fs = std::filesystem;

namespace host {

void CommandAliases::read(const std::string& path, std::vector<std::string>& problems) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path + ": cannot be read");
        return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view text = trimmed(line);
        if (text.empty() || text[0] == ';') continue;
        const auto comma = text.find(',');
        const std::string_view name =
            comma == std::string_view::npos ? std::string_view() : trimmed(text.substr(0, comma));
        const std::string_view rest =
            comma == std::string_view::npos ? std::string_view() : trimmed(text.substr(comma + 1));
        const bool external = !rest.empty() && rest[0] != '*';
        if (external) continue;  // an external command: this host starts no programs
        const std::string_view command = rest.empty() ? rest : trimmed(rest.substr(1));
        const auto blank = [](std::string_view s) {
            return s.empty() || s.find_first_of(" \t,;*") != std::string_view::npos;
        };
        if (blank(name) || blank(command)) {
            problems.push_back(path + " line " + std::to_string(number) +
                               ": not an alias (ALIAS, *COMMAND): " + std::string(text));
            continue;
        }
        set(std::string(name), std::string(command));
    }
}

void CommandAliases::set(const std::string& alias, const std::string& command) {
    aliases_[toUpperAscii(alias)] = toUpperAscii(command);
}

std::optional<std::string> CommandAliases::command(const std::string& alias) const {
    const auto it = aliases_.find(toUpperAscii(alias));
    if (it == aliases_.end()) return std::nullopt;
    return it->second;
}

std::string userConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "cadhost").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".config" / "cadhost").string();
    return {};
}

}  // namespace host
