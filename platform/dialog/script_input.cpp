#include "acdialog/script_input.h"

#include <algorithm>
#include <string_view>

#include "acdialog/file_read.h"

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

ScriptInput::ScriptInput(std::string name, std::unique_ptr<LineReader> lines)
    : name_(std::move(name)), stream_(std::move(lines)) {}

ScriptInput::~ScriptInput() = default;

std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string& path, Fifo fifo) {
    try {
        const int fd = fifo == Fifo::kAllowed ? openStreamFile(path) : openRegularFile(path);
        return std::make_unique<ScriptInput>(path, std::make_unique<LineReader>(fd, path));
    } catch (const FileReadError& e) {
        throw ScriptError(std::string("script ") + e.what());
    }
}

std::unique_ptr<ScriptInput> ScriptInput::fromStandardInput() {
    return std::make_unique<ScriptInput>("standard input",
                                         std::make_unique<LineReader>(0, "standard input"));
}

std::optional<std::string> ScriptInput::rawLine() {
    if (!stream_) {
        if (next_ >= lines_.size()) return std::nullopt;
        return lines_[next_++];
    }
    try {
        auto line = stream_->next();
        if (line) ++next_;
        return line;
    } catch (const FileReadError& e) {
        lastLine_ = next_ + 1;
        throw ScriptError(e.what());
    }
}

std::optional<std::string> ScriptInput::nextLine() {
    while (auto line = rawLine()) {
        lastLine_ = next_;
        if (!line->empty() && (*line)[0] == '#') continue;
        return line;
    }
    lastLine_ = next_ + 1;
    return std::nullopt;
}

std::string ScriptInput::where() const { return name_ + " line " + std::to_string(lastLine_); }

}  // namespace host
