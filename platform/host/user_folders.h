// The user's own folders for what the host keeps between sessions, as the
// XDG base directories name them.
#pragma once

#include <string>

namespace host {

/// Where recovery files and automatic saves go: $XDG_STATE_HOME/cadhost,
/// else ~/.local/state/cadhost, made (for the user alone) if need be. Empty
/// when it cannot be made, or what stands there is no folder of the user's
/// own (a link, another user's folder).
std::string userStateFolder();
/// The system's temporary folder: TMPDIR as set, else /tmp.
std::string temporaryFolder();
/// The user's home folder, or empty.
std::string homeFolder();

}  // namespace host
