#include "acdialog/script_input.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

namespace host {

ScriptInput::ScriptInput(std::string name, std::string text) : name_(std::move(name)) {
    // Lines as getline would split them (no empty line after a last
    // newline), a carriage return before the newline dropped.
    lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
    }
}

std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot open script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptInput>(path, std::move(text).str());
}

std::optional<std::string> ScriptInput::nextLine() {
    while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        lastLine_ = next_;
        if (!line.empty() && line[0] == '#') continue;
        return line;
    }
    lastLine_ = lines_.size() + 1;
    return std::nullopt;
}

std::string ScriptInput::where() const { return name_ + " line " + std::to_string(lastLine_); }

}  // namespace host
