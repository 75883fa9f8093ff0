#include "modify_commands.h"

namespace host {

void registerBreakExplodeCommands(Host&) {}

}  // namespace host
