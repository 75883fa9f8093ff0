// Input lines for the host's command line and for dialogs driven from a
// script.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

/// Where user input comes from: a script today, a window later. One input a
/// line.
class UserInput {
public:
    virtual ~UserInput() = default;
    /// The next line, or nullopt when input has run out.
    virtual std::optional<std::string> nextLine() = 0;
    /// Where the last line came from, for messages ("route.scr line 12").
    virtual std::string where() const = 0;
};

/// Lines of a script; lines starting with '#' are comments.
class ScriptInput : public UserInput {
public:
    /// name is used in messages; text is the whole script.
    ScriptInput(std::string name, std::string text);
    static std::unique_ptr<ScriptInput> fromFile(const std::string& path);  // throws on failure
    std::optional<std::string> nextLine() override;
    std::string where() const override;

private:
    std::string name_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::size_t lastLine_ = 0;
};

/// The run cannot go on: a line did not fit what was awaited, or input ran
/// out while the host still waited.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
