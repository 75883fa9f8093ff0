#include "host/script_input.h"

#include <fstream>
#include <sstream>

namespace host {

ScriptInput::ScriptInput(std::string name, std::string text) : name_(std::move(name)) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot open script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptInput>(path, text.str());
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
