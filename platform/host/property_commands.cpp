#include "modify_commands.h"

namespace host {

void registerPropertyCommands(Host&) {}

bool layerOption(Host&, CommandInput&, const std::string&, bool&, bool&) { return false; }

}  // namespace host
