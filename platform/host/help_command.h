// HELP, defined with the host's other commands.
#pragma once

namespace host {
class Host;
void defineHelpCommand(Host& host);
}  // namespace host
