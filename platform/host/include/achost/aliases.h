// Short names for commands, as CAD users type them: the host's acad.pgp in
// its support folder, then the user's own in the configuration folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

class CommandAliases {
public:
    /// Reads an alias file: lines "L, *LINE" (alias, comma, star and the
    /// command), ";" starting a comment, blank lines. An alias read before
    /// is replaced. Lines of external commands (no star) are left alone;
    /// a line that is neither is named in problems ("FILE line N: ...").
    /// A file that does not exist is no problem.
    void read(const std::string& path, std::vector<std::string>& problems);
    void set(const std::string& alias, const std::string& command);
    /// The command an alias stands for (upper case), or nullopt.
    std::optional<std::string> command(const std::string& alias) const;
    /// Every alias by its name, upper case.
    const std::map<std::string, std::string>& all() const { return aliases_; }

private:
    std::map<std::string, std::string> aliases_;
};

/// The user's configuration folder for the host: $XDG_CONFIG_HOME/cadhost,
/// by default ~/.config/cadhost ("" when neither is known).
std::string userConfigFolder();

/// The alias file's name, in the host's support folder and in the user's
/// configuration folder.
inline constexpr const char* kAliasFile = "acad.pgp";

}  // namespace host
